#include "qt/vault_dialog_widgets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "qt/qt_chrome_style.h"
#include "ui/chrome_texts.h"
#include "vault/vault_text.h"

namespace zelm {
namespace {

void SetGeometry(QWidget& widget, const Rect& box) { widget.setGeometry(box.left, box.top, box.Width(), box.Height()); }

// Title, size, theme colours of the window and its labels (the edit
// fields, lists and buttons keep the system's), and the place centred over
// the owner.
void SetUpDialog(QDialog& dialog, QWidget& owner, std::u16string_view title, const DialogSize& size,
                 const ThemePalette& palette, const char* name) {
  dialog.setObjectName(QString::fromLatin1(name));
  dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  dialog.setWindowTitle(ToQString(title));
  dialog.setFixedSize(size.clientWidth, size.clientHeight);
  QPalette colours = dialog.palette();
  colours.setColor(QPalette::Window, ToQColor(palette.panelBackground));
  colours.setColor(QPalette::WindowText, ToQColor(palette.text));
  dialog.setPalette(colours);
  dialog.setAutoFillBackground(true);
  dialog.setFont(ChromeFont(14));
  const QRect frame = owner.frameGeometry();
  const Rect box = CenteredOver(Rect::Sized(frame.x(), frame.y(), frame.width(), frame.height()), size.windowWidth,
                                size.windowHeight);
  dialog.move(box.left, box.top);
}

// Enter and Escape are the dialogs' own keys; no button takes Enter.
QPushButton* Button(QDialog& dialog, std::u16string_view label, const Rect& box) {
  auto* button = new QPushButton(ToQString(label), &dialog);
  button->setAutoDefault(false);
  SetGeometry(*button, box);
  return button;
}

}  // namespace

MasterPasswordDialog::MasterPasswordDialog(QWidget& owner, bool createMode, std::u16string_view prompt,
                                           const ThemePalette& palette)
    : QDialog(&owner), createMode_(createMode), field_(new QLineEdit(this)) {
  namespace mp = master_password_dialog;
  SetUpDialog(*this, owner, mp::Title(createMode), createMode ? mp::kCreateSize : mp::kSize, palette,
              "ZelmMasterPwModalClass");
  auto* label = new QLabel(ToQString(prompt), this);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetGeometry(*label, mp::kPrompt);
  field_->setEchoMode(QLineEdit::Password);
  SetGeometry(*field_, mp::kField);
  if (createMode) {
    SetGeometry(*new QLabel(ToQString(texts::kRepeatMasterPassword), this), mp::kRepeatPrompt);
    repeat_ = new QLineEdit(this);
    repeat_->setEchoMode(QLineEdit::Password);
    SetGeometry(*repeat_, mp::kRepeatField);
    mismatch_ = new QLabel(ToQString(texts::kMasterPasswordsDiffer), this);
    QPalette warning = mismatch_->palette();
    warning.setColor(QPalette::WindowText, ToQColor(palette.danger));
    mismatch_->setPalette(warning);
    SetGeometry(*mismatch_, mp::kMismatch);
    mismatch_->hide();
  }
  connect(Button(*this, mp::ConfirmLabel(createMode), createMode ? mp::kCreateConfirm : mp::kConfirm),
          &QPushButton::clicked, this, &MasterPasswordDialog::Confirm);
  connect(Button(*this, texts::kCancelMasterPassword, createMode ? mp::kCreateCancel : mp::kCancel),
          &QPushButton::clicked, this, &QDialog::reject);
  field_->setFocus(Qt::OtherFocusReason);
}

MasterPasswordDialog::~MasterPasswordDialog() { WipeString(password_); }

void MasterPasswordDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: Confirm(); break;
    case Qt::Key_Escape: reject(); break;
    default: QDialog::keyPressEvent(event);
  }
}

namespace {

// The field's text, with the field's and the temporary's buffers cleared.
std::u16string TakeText(QLineEdit* field) {
  if (field == nullptr) return {};
  QString typed = field->text();
  std::u16string text = ToU16(typed);
  typed.fill(QChar(0));
  field->clear();
  return text;
}

}  // namespace

void MasterPasswordDialog::Confirm() {
  namespace mp = master_password_dialog;
  password_ = TakeText(field_);
  std::u16string repeated = TakeText(repeat_);
  const mp::Verdict verdict = mp::Judge(createMode_, password_, repeated);
  WipeString(repeated);
  switch (verdict) {
    case mp::Verdict::Accept: accept(); break;
    case mp::Verdict::Cancel: reject(); break;
    case mp::Verdict::Mismatch:
      // Both fields start over: which one holds the typo is unknown.
      WipeString(password_);
      mismatch_->show();
      field_->setFocus(Qt::OtherFocusReason);
      break;
  }
}

VaultManagerDialog::VaultManagerDialog(QWidget& owner, PasswordVault& vault, const ThemePalette& palette,
                                       int clipboardClearMs)
    : QDialog(&owner), logins_(vault), list_(new QListWidget(this)), clipboardClearMs_(clipboardClearMs) {
  namespace vm = vault_manager_dialog;
  SetUpDialog(*this, owner, texts::kVaultManagerTitle, vm::kSize, palette, "ZelmVaultManagerClass");
  SetGeometry(*new QLabel(ToQString(texts::kVaultManagerHeader), this), vm::kHeader);
  SetGeometry(*list_, vm::kList);
  connect(Button(*this, texts::kCopyPassword, vm::kCopy), &QPushButton::clicked, this,
          &VaultManagerDialog::CopyPassword);
  connect(Button(*this, texts::kRemoveLogin, vm::kRemove), &QPushButton::clicked, this,
          &VaultManagerDialog::RemoveSelected);
  connect(Button(*this, texts::kCloseVaultManager, vm::kClose), &QPushButton::clicked, this, &QDialog::accept);
  logins_.Fill();
  ShowLines();
  if (const int first = logins_.InitialSelection(); first >= 0) list_->setCurrentRow(first);
}

int VaultManagerDialog::SelectedRow() const {
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  return selected.isEmpty() ? -1 : list_->row(selected.front());
}

void VaultManagerDialog::ShowLines() {
  list_->clear();
  for (const std::u16string& line : logins_.Lines()) list_->addItem(ToQString(line));
}

void VaultManagerDialog::CopyPassword() {
  std::optional<std::u16string> password = logins_.PasswordToCopy(SelectedRow());
  if (!password) return;
  auto* data = new QMimeData;
  data->setText(ToQString(*password));
  // Clipboard managers that honour this hint keep no history of it.
  data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setMimeData(data);
  WipeString(*password);
  // Cleared later only if this copy is still what the clipboard holds: a
  // newer copy (ours or another program's) stays.
  QTimer::singleShot(clipboardClearMs_, clipboard, [clipboard, copied = QPointer<QMimeData>(data)] {
    if (copied && clipboard->mimeData() == copied) clipboard->clear();
  });
}

void VaultManagerDialog::RemoveSelected() {
  const std::optional<VaultOutcome> removed = logins_.Remove(SelectedRow());
  if (!removed) return;
  ShowLines();
  if (!*removed) {
    QMessageBox::warning(this, ToQString(texts::kVaultManagerTitle), ToQString(VaultFailureMessage(*removed)));
  }
}

}  // namespace zelm
