#include "qt/vault_dialog_widgets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>

#include "qt/qt_chrome_style.h"
#include "vault/vault_text.h"

namespace zelm {
namespace {

void SetGeometry(QWidget& widget, const DialogBox& box) { widget.setGeometry(box.x, box.y, box.width, box.height); }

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
  const DialogBox box =
      CenteredOver({frame.x(), frame.y(), frame.width(), frame.height()}, size.windowWidth, size.windowHeight);
  dialog.move(box.x, box.y);
}

// Enter and Escape are the dialogs' own keys; no button takes Enter.
QPushButton* Button(QDialog& dialog, std::u16string_view label, const DialogBox& box) {
  auto* button = new QPushButton(ToQString(label), &dialog);
  button->setAutoDefault(false);
  SetGeometry(*button, box);
  return button;
}

}  // namespace

MasterPasswordDialog::MasterPasswordDialog(QWidget& owner, bool createMode, std::u16string_view prompt,
                                           const ThemePalette& palette)
    : QDialog(&owner), field_(new QLineEdit(this)) {
  namespace mp = master_password_dialog;
  SetUpDialog(*this, owner, mp::Title(createMode), mp::kSize, palette, "ZelmMasterPwModalClass");
  auto* label = new QLabel(ToQString(prompt), this);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetGeometry(*label, mp::kPrompt);
  field_->setEchoMode(QLineEdit::Password);
  SetGeometry(*field_, mp::kField);
  connect(Button(*this, mp::ConfirmLabel(createMode), mp::kConfirm), &QPushButton::clicked, this,
          &MasterPasswordDialog::Confirm);
  connect(Button(*this, mp::kCancelLabel, mp::kCancel), &QPushButton::clicked, this, &QDialog::reject);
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

void MasterPasswordDialog::Confirm() {
  QString typed = field_->text();
  password_ = ToU16(typed);
  typed.fill(QChar(0));
  // The field's own buffer goes now rather than with the window.
  field_->clear();
  if (master_password_dialog::Confirms(password_)) {
    accept();
  } else {
    reject();
  }
}

VaultManagerDialog::VaultManagerDialog(QWidget& owner, PasswordVault& vault, const ThemePalette& palette)
    : QDialog(&owner), logins_(vault), list_(new QListWidget(this)) {
  namespace vm = vault_manager_dialog;
  SetUpDialog(*this, owner, vm::kTitle, vm::kSize, palette, "ZelmVaultManagerClass");
  SetGeometry(*new QLabel(ToQString(vm::kHeaderText), this), vm::kHeader);
  SetGeometry(*list_, vm::kList);
  connect(Button(*this, vm::kCopyLabel, vm::kCopy), &QPushButton::clicked, this, &VaultManagerDialog::CopyPassword);
  connect(Button(*this, vm::kRemoveLabel, vm::kRemove), &QPushButton::clicked, this,
          &VaultManagerDialog::RemoveSelected);
  connect(Button(*this, vm::kCloseLabel, vm::kClose), &QPushButton::clicked, this, &QDialog::accept);
  logins_.Fill();
  ShowLines();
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
  QGuiApplication::clipboard()->setMimeData(data);
  WipeString(*password);
}

void VaultManagerDialog::RemoveSelected() {
  if (logins_.Remove(SelectedRow())) ShowLines();
}

}  // namespace zelm
