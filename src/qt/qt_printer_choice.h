// The printer and page setup the print dialog chose, as the core carries
// it from the dialog to the page that prints.
#pragma once

#include <QPrinter>

#include "web/engine.h"

namespace zelm {

class QtPrinterChoice final : public PrinterChoice {
 public:
  QtPrinterChoice() : printer(QPrinter::HighResolution) {}
  // The view prints through a non-const printer, long after the dialog.
  mutable QPrinter printer;
};

}  // namespace zelm
