#pragma once

// A window's header: a plain source reaches QtWidgets through it.
#include "dialog.h"
