#include "qt/qt_dialogs.h"

#include <algorithm>

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QVBoxLayout>

#include "app/app_texts.h"
#include "app/sign_in.h"

#include "qt/qt_chrome_style.h"
#include "qt/qt_printer_choice.h"
#include "qt/qt_user_input.h"
#include "qt/vault_dialog_widgets.h"
#include "ui/chrome_texts.h"

namespace zelm {

QtDialogs::QtDialogs(QWidget& owner, std::function<const ThemePalette&()> palette, int clipboardClearMs)
    : owner_(owner), palette_(std::move(palette)), clipboardClearMs_(clipboardClearMs) {}

bool QtDialogs::AskYesNo(std::u16string_view caption, std::u16string_view text) {
  QMessageBox box(QMessageBox::Question, ToQString(caption), ToQString(text), QMessageBox::Yes | QMessageBox::No,
                  &owner_);
  box.button(QMessageBox::Yes)->setText(ToQString(texts::kYes));
  box.button(QMessageBox::No)->setText(ToQString(texts::kNo));
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void QtDialogs::ShowMessage(std::u16string_view caption, std::u16string_view text, MessageIcon icon) {
  const QMessageBox::Icon qtIcon = icon == MessageIcon::Warning ? QMessageBox::Warning
                                   : icon == MessageIcon::Error ? QMessageBox::Critical
                                                                : QMessageBox::Information;
  QMessageBox box(qtIcon, ToQString(caption), ToQString(text), QMessageBox::Ok, &owner_);
  box.exec();
}

int QtDialogs::AskChoice(std::u16string_view caption, std::u16string_view text,
                         const std::vector<std::u16string>& buttons, int escapeButton) {
  QMessageBox box(QMessageBox::Warning, ToQString(caption), ToQString(text), QMessageBox::NoButton, &owner_);
  std::vector<QPushButton*> added;
  for (const std::u16string& label : buttons) added.push_back(box.addButton(ToQString(label), QMessageBox::ActionRole));
  if (escapeButton >= 0 && static_cast<std::size_t>(escapeButton) < added.size()) {
    box.setEscapeButton(added[static_cast<std::size_t>(escapeButton)]);
    box.setDefaultButton(added[static_cast<std::size_t>(escapeButton)]);
  }
  box.exec();
  const auto chosen = std::find(added.begin(), added.end(), box.clickedButton());
  return chosen == added.end() ? escapeButton : static_cast<int>(chosen - added.begin());
}

std::optional<std::string> QtDialogs::ChooseFileToSave(std::u16string_view caption, const std::string& suggested) {
  const QString path = QFileDialog::getSaveFileName(&owner_, ToQString(caption), QString::fromStdString(suggested));
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

bool QtDialogs::PromptMasterPassword(bool createMode, std::u16string_view prompt, std::u16string& password) {
  MasterPasswordDialog dialog(owner_, createMode, prompt, palette_());
  if (dialog.exec() != QDialog::Accepted) return false;
  password = dialog.TakePassword();
  return true;
}

bool QtDialogs::PromptSignIn(std::u16string_view text, std::u16string& user, std::u16string& password) {
  QDialog dialog(&owner_);
  dialog.setObjectName(QStringLiteral("ZelmSignInDialog"));
  dialog.setWindowTitle(ToQString(texts::kSignInTitle));
  dialog.setMinimumWidth(420);
  // The theme's colours for the window and its words, as the vault's
  // dialogs have; the fields and buttons keep the system's.
  const ThemePalette& theme = palette_();
  QPalette colours = dialog.palette();
  colours.setColor(QPalette::Window, ToQColor(theme.panelBackground));
  colours.setColor(QPalette::WindowText, ToQColor(theme.text));
  dialog.setPalette(colours);
  dialog.setAutoFillBackground(true);
  dialog.setFont(ChromeFont(14));
  auto* layout = new QVBoxLayout(&dialog);
  auto* message = new QLabel(ToQString(text), &dialog);
  message->setTextFormat(Qt::PlainText);  // it names a site, never markup
  message->setWordWrap(true);
  layout->addWidget(message);
  auto* form = new QFormLayout();
  auto* userField = new QLineEdit(&dialog);
  userField->setObjectName(QStringLiteral("ZelmSignInUser"));
  auto* passwordField = new QLineEdit(&dialog);
  passwordField->setObjectName(QStringLiteral("ZelmSignInPassword"));
  passwordField->setEchoMode(QLineEdit::Password);
  form->addRow(ToQString(texts::kSignInUserLabel), userField);
  form->addRow(ToQString(texts::kSignInPasswordLabel), passwordField);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* confirm = buttons->addButton(ToQString(texts::kSignInConfirmLabel), QDialogButtonBox::AcceptRole);
  buttons->addButton(ToQString(texts::kCancel), QDialogButtonBox::RejectRole);
  confirm->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  userField->setFocus();
  // A page can raise it while the user types or clicks in the page: the
  // keys and the click meant for the page must not land in it.
  const GuardedWindowInput guarded(dialog);
  const bool confirmed = dialog.exec() == QDialog::Accepted;
  if (confirmed) {
    user = userField->text().toStdU16String();
    password = passwordField->text().toStdU16String();
  }
  passwordField->clear();
  return confirmed;
}

bool QtDialogs::AskPage(PageDialogRequest& request) {
  if (request.input) {
    QInputDialog dialog(&owner_);
    dialog.setWindowTitle(ToQString(request.caption));
    dialog.setLabelText(ToQString(request.text));
    dialog.setTextValue(ToQString(*request.input));
    dialog.setOkButtonText(ToQString(request.acceptLabel));
    dialog.setCancelButtonText(ToQString(request.rejectLabel));
    // A page's words are shown as written, never read as markup.
    for (QLabel* label : dialog.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    if (dialog.exec() != QDialog::Accepted) return false;
    request.input = dialog.textValue().toStdU16String();
    return true;
  }
  const bool question = !request.rejectLabel.empty();
  QMessageBox box(question ? QMessageBox::Question : QMessageBox::Information, ToQString(request.caption),
                  ToQString(request.text), QMessageBox::NoButton, &owner_);
  box.setTextFormat(Qt::PlainText);
  QPushButton* accept = box.addButton(ToQString(request.acceptLabel), QMessageBox::AcceptRole);
  if (question) box.setEscapeButton(box.addButton(ToQString(request.rejectLabel), QMessageBox::RejectRole));
  box.setDefaultButton(accept);
  box.exec();
  return box.clickedButton() == accept;
}

void QtDialogs::ShowVaultManager(PasswordVault& vault) {
  VaultManagerDialog dialog(owner_, vault, palette_(), clipboardClearMs_);
  dialog.exec();
}

namespace {

// The save dialog's choices, in SavePageFormat order, and the extension
// each gives a name typed without one.
constexpr SavePageFormat kSaveFormats[] = {SavePageFormat::Complete, SavePageFormat::HtmlOnly,
                                           SavePageFormat::SingleFile};

QString SaveFilter(SavePageFormat format) {
  switch (format) {
    case SavePageFormat::Complete: return ToQString(texts::kSaveCompletePage) + QStringLiteral(" (*.html *.htm)");
    case SavePageFormat::HtmlOnly: return ToQString(texts::kSaveHtmlOnly) + QStringLiteral(" (*.html *.htm)");
    case SavePageFormat::SingleFile: return ToQString(texts::kSaveSingleFile) + QStringLiteral(" (*.mhtml *.mht)");
  }
  return {};
}

QString SuffixOf(SavePageFormat format) {
  return format == SavePageFormat::SingleFile ? QStringLiteral("mhtml") : QStringLiteral("html");
}

}  // namespace

std::optional<SavePageAnswer> QtDialogs::AskSavePage(const std::string& suggested, SavePageFormat format) {
  QFileDialog dialog(&owner_, ToQString(texts::kSavePageTitle));
  dialog.setObjectName(QStringLiteral("ZelmSavePageDialog"));
  // Qt's own dialog: the same everywhere, and one a test can type into.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const SavePageFormat f : kSaveFormats) filters << SaveFilter(f);
  dialog.setNameFilters(filters);
  dialog.selectNameFilter(SaveFilter(format));
  const QFileInfo start(QString::fromStdString(suggested));
  dialog.setDirectory(start.absolutePath());
  dialog.selectFile(start.fileName());
  dialog.setDefaultSuffix(SuffixOf(format));
  // Another format gives the name its extension, as the user would expect.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
    for (const SavePageFormat f : kSaveFormats) {
      if (SaveFilter(f) != filter) continue;
      dialog.setDefaultSuffix(SuffixOf(f));
    }
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  SavePageAnswer answer;
  answer.path = dialog.selectedFiles().front().toStdString();
  const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
  answer.format = chosen >= 0 ? kSaveFormats[chosen] : format;
  return answer;
}

std::optional<PrintJob> QtDialogs::AskPrint(const std::string& suggestedPdf, std::u16string_view documentName) {
  auto choice = std::make_shared<QtPrinterChoice>();
  QPrinter& printer = choice->printer;
  printer.setDocName(ToQString(documentName));
  // Without a printer, the dialog offers the PDF file where the user saved
  // last; with one, that printer comes first and the file is a choice.
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(suggestedPdf));
  }
  QPrintDialog dialog(&printer, &owner_);
  dialog.setObjectName(QStringLiteral("ZelmPrintDialog"));
  dialog.setWindowTitle(ToQString(texts::kPrintTitle));
  // A page's own window.print() can raise it under a key or click meant
  // for the page, and Enter would print.
  const GuardedWindowInput guarded(dialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  PrintJob job;
  if (printer.outputFormat() == QPrinter::PdfFormat) {
    job.pdfPath = printer.outputFileName().toStdString();
    if (job.pdfPath.empty()) return std::nullopt;
  }
  job.printer = std::move(choice);
  return job;
}

}  // namespace zelm
