// Device reports through the main window's receive handling
// (TForm1::EasyHID1RecvData), one after the other as the reader thread hands
// them over, on the offscreen platform.
//
// Input: byte 0 sets the scene, the rest is cut into reports of 64 bytes (the
// transport hands over nothing else; a short last one is padded with zeros).
//   bits 0-1  the transfer waiting: 0 none, 1 "Lesen", 2 "Schreiben", 3 none
//   bit 2     configuration answers ("s", "S") get a correct CRC, so that
//             their blocks reach the settings
//   bit 3     measurements ("M") carry the CRC of the settings shown, so that
//             they reach the Live page
//   bit 4     full service level (raw-value memo; no polling after a transfer)
// Each report lives in a buffer of exactly 64 bytes, so a read beyond it is
// caught. Before each input the start configuration is read in through the
// same handler, so every input starts from the same screen.

#include "fuzzwindows.h"

#include "app/servicelevel.h"
#include "device/Unit2.h"
#include "device/Unit3.h"
#include "device/crc16.h"
#include "device/devicelink.h"
#include "device/wireformat.h"

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstring>
#include <memory>

namespace wire = tavix::wire;

namespace {

constexpr std::size_t MaxReports = 16;

void handOver(TForm1 *form, const wire::Report &report)
{
    // A heap copy of exactly one report: the handler must read nothing beyond it.
    const auto buffer = std::make_unique<quint8[]>(wire::ReportSize);
    std::memcpy(buffer.get(), report.data(), wire::ReportSize);
    form->EasyHID1RecvData(buffer.get(), qint64(wire::ReportSize));
}

void setCrc(wire::Report &report, std::size_t at, quint16 crc)
{
    report[at] = quint8(crc & 0xFF);
    report[at + 1] = quint8(crc >> 8);
}

// What the windows show after the reports: the two scale panels are painted
// as the screen would paint them.
void paintPanels(TForm1 *form)
{
    // One picture per panel for every input: a new one each time would cost
    // more than the painting.
    static QImage pictures[2];
    const char *const names[2] = {"Panel_LF", "Panel_Temperatur"};
    for (int i = 0; i < 2; ++i) {
        if (auto *panel = form->findChild<QWidget *>(QLatin1String(names[i]))) {
            const QSize size = panel->size().expandedTo(QSize(1, 1));
            if (pictures[i].size() != size)
                pictures[i] = QImage(size, QImage::Format_ARGB32_Premultiplied);
            panel->render(&pictures[i]);
        }
    }
}

void reset(FuzzWindows &f)
{
    TForm1 *form = f.form1();
    form->setServiceLevel(0);
    form->deviceLink().awaitAnswer(tavix::device::Transfer::Read);
    handOver(form, wire::configAnswer('S', tavix::device::SimulatedTransmitter::startBlock()));
    form->deviceLink().abandonTransfer();
    form->StopLivePolling();
    f.windows->form2()->close();
    f.windows->form3()->close();
    form->BtnClearClick();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzWindows();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    FuzzWindows &f = fuzzWindows();
    TForm1 *form = f.form1();
    reset(f);

    const std::uint8_t scene = data[0];
    const bool fixConfigCrc = scene & 0x04;
    const bool matchMeasurement = scene & 0x08;
    if (scene & 0x10)
        form->setServiceLevel(tavix::FullServiceCode);
    switch (scene & 0x03) {
    case 1:
        form->deviceLink().awaitAnswer(tavix::device::Transfer::Read);
        break;
    case 2:
        form->deviceLink().awaitAnswer(tavix::device::Transfer::Write);
        break;
    default:
        break;
    }
    if (form->deviceLink().pendingTransfer() != tavix::device::Transfer::None) {
        f.windows->form2()->show();
        f.windows->form2()->StartProgress(QStringLiteral("fuzz"));
    }

    const std::uint8_t *rest = data + 1;
    std::size_t left = size - 1;
    for (std::size_t n = 0; n < MaxReports && left > 0; ++n) {
        wire::Report report{};
        const std::size_t take = std::min(left, wire::ReportSize);
        std::memcpy(report.data(), rest, take);
        rest += take;
        left -= take;

        const wire::AnswerType type = wire::answerType(report.data());
        if (fixConfigCrc && (type == wire::AnswerType::ConfigRead || type == wire::AnswerType::ConfigWritten)) {
            const quint16 crc = wire::Crc16(report.data() + wire::ConfigBlockOffset, wire::ConfigBlockSize);
            setCrc(report, wire::CrcOffset, crc);
            if (type == wire::AnswerType::ConfigRead)
                setCrc(report, wire::CrcOffset + 2, crc);
        }
        if (matchMeasurement && type == wire::AnswerType::Measurement)
            setCrc(report, 6, wire::configBlockFrom(form->settings().read()).crc());

        handOver(form, report);
        QCoreApplication::sendPostedEvents();
    }
    paintPanels(form);
    return 0;
}
