#pragma once

// The report designer: opens a template, lets a service technician select,
// move, resize, add and delete items, edit their texts, sizes and fonts,
// insert any report variable from a list, see the page as it is laid out or
// filled in (Vorschau), and save the template.

#include "report/pageview.h"
#include "report/reporttemplate.h"

#include <QWidget>

#include <memory>

namespace Ui { class TfrDesigner; }
class QDoubleSpinBox;
class TfrReport;

// The page of the designer: items are selected and moved with the mouse or
// the arrow keys; the selection's corner handle resizes it.
class DesignCanvas : public ReportPageView
{
    Q_OBJECT

public:
    explicit DesignCanvas(QWidget *parent = nullptr);

    void setTemplate(tavix::report::ReportTemplate *report);
    void setSelection(int index);
    int selection() const { return m_selection; }

    // Where the selection's handle is, in widget pixels; empty for none.
    QRectF handleRect() const;

    static constexpr double Snap = 0.5;     // mm; positions move in these steps
    static constexpr double BigStep = 5.0;  // mm; an arrow key with Shift

signals:
    void selectionChanged(int index);
    void itemChanged(int index);
    void deleteRequested();

protected:
    void paintOverlay(QPainter &painter) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Drag { None, Move, Resize };

    tavix::report::ReportTemplate *m_template = nullptr;
    int m_selection = -1;
    Drag m_drag = Drag::None;
    QPointF m_pressedAt;                      // mm
    tavix::report::ReportItem m_beforeDrag;
};

class TfrDesigner : public QWidget
{
    Q_OBJECT

public:
    TfrDesigner(TfrReport *report, QWidget *owner);
    ~TfrDesigner() override;

    // Starts on a template loaded from `fileName`, which "Speichern" writes.
    void openTemplate(const tavix::report::ReportTemplate &report, const QString &fileName);

    const tavix::report::ReportTemplate &reportTemplate() const { return m_template; }
    QString fileName() const { return m_fileName; }
    bool isModified() const { return m_modified; }
    int selectedItem() const { return m_canvas->selection(); }
    void selectItem(int index) { m_canvas->setSelection(index); }
    DesignCanvas *canvas() const { return m_canvas; }
    Ui::TfrDesigner *form() const { return ui.get(); }

    // Saves to the template's file; false (with a message) when that failed.
    bool save();
    // Asks for a file and saves there; false when cancelled or failed.
    bool saveAs();

public slots:
    void BtnAddTextClick();
    void BtnAddLineClick();
    void BtnAddRectClick();
    void BtnAddImageClick();
    void BtnAddTableClick();
    void BtnDeleteClick();
    void BtnPreviewClick();
    void BtnInsertVariableClick();
    void BtnAddRowClick();
    void BtnRemoveRowClick();
    void BtnChooseImageClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void wireControls();
    tavix::report::ReportItem *selected();
    void addItem(const tavix::report::ReportItem &item);
    void showSelection();        // the selected item into the panel
    void applyPanel();           // the panel into the selected item
    void applyCellText(int row, int column);
    void applyColumns();
    void setNotice(const QString &text); // why a value was not taken; empty: none
    static double fieldValue(const QDoubleSpinBox *spin, double own); // the field's value for the item
    void describeVariables();
    void showVariableHint();
    void itemMoved(int index);
    bool pickImage(tavix::report::ReportItem &item);
    bool writeTo(const QString &fileName);
    QString picturePath(const QString &source) const;  // where a picture's file is
    QString pictureName(const QString &path, const QString &folder) const;  // its name in a template of `folder`
    static bool isUnder(const QString &path, const QString &folder);
    void setModified(bool modified);
    void updateTitle();

    std::unique_ptr<Ui::TfrDesigner> ui;
    TfrReport *m_report;
    tavix::report::ReportTemplate m_template;
    QString m_fileName;
    bool m_modified = false;
    bool m_filling = false; // the panel is being filled; its change signals are not edits
    DesignCanvas *m_canvas;
};
