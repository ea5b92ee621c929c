/*
 * Routes each message box request to the service in charge, falling back to Qt dialogs when none
 * is installed. ShowBox packs its arguments into a BoxRequest, Messages() picks the service, and
 * that service's show() returns the answer. Callers of ShowBox need not know whether a real window
 * opened.
 */
#include "brelkit/MessageService.h"

#include "brelkit/ClsDialogBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace brelkit {

namespace {

class DialogService : public MessageService {
public:
    BoxAnswer show(const BoxRequest& r) override {
        // XP requests return here before a QMessageBox exists. A non-zero xpIcon beats the picture
        // in the request.
        if (r.style == BoxStyle::XP)
            return ExecStyledBox(r, r.xpIcon != 0 ? MsgBoxIcon(r.xpIcon) : r.picture);
        QMessageBox box(r.owner);
        box.setWindowTitle(r.title);
        box.setText(r.text);
        switch (r.icon) {
        case BoxIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case BoxIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case BoxIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case BoxIcon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case BoxIcon::None:
            break;
        }
        // The system's own button texts.
        QPushButton* first = nullptr;
        QPushButton* second = nullptr;
        switch (r.buttons) {
        case BoxButtons::Ok:
            first = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
            break;
        case BoxButtons::OkCancel:
            first = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
            second = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
            break;
        case BoxButtons::YesNo:
            first = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
            second = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
            break;
        case BoxButtons::YaTidak:
            first = box.addButton(QStringLiteral("&Ya"), QMessageBox::YesRole);
            second = box.addButton(QStringLiteral("&Tidak"), QMessageBox::NoRole);
            break;
        }
        // Enter picks the first button. Escape or closing the window counts as the second, so
        // dismissing a two-button box never confirms.
        box.setDefaultButton(first);
        if (second)
            box.setEscapeButton(second);
        box.exec();
        const bool confirmed = box.clickedButton() == first;
        switch (r.buttons) {
        case BoxButtons::Ok:
            return BoxAnswer::Ok;
        case BoxButtons::OkCancel:
            return confirmed ? BoxAnswer::Ok : BoxAnswer::Cancel;
        // Both YesNo and YaTidak end here; they differ only in button texts.
        default:
            return confirmed ? BoxAnswer::Yes : BoxAnswer::No;
        }
    }
};

// Holds the installed service as a reference to a function-local static, so SetMessageService can
// assign through it. Null means the built-in dialogs.
MessageService*& Current() {
    static MessageService* current = nullptr;
    return current;
}

} // namespace

MessageService& Messages() {
    static DialogService dialogs;
    return Current() ? *Current() : dialogs;
}

// Only the pointer is kept, so the service must stay alive until it is replaced. Passing nullptr
// brings back the built-in dialogs.
void SetMessageService(MessageService* service) {
    Current() = service;
}

BoxAnswer ShowBox(QWidget* owner, const QString& text, const QString& title, BoxIcon icon,
                  BoxButtons buttons) {
    BoxRequest r;
    r.owner = owner;
    r.text = text;
    r.title = title;
    r.icon = icon;
    r.buttons = buttons;
    return Messages().show(r);
}

} // namespace brelkit
