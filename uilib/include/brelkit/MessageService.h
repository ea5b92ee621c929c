#pragma once
// Every message box of the program goes through one service, so tests can answer boxes
// themselves and no test ever waits on a modal window.
#include "brelkit/Export.h"

#include <QPixmap>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace brelkit {

enum class BoxStyle { System, XP };
enum class BoxIcon { None, Information, Question, Warning, Critical };
enum class BoxButtons { Ok, OkCancel, YesNo, YaTidak };
enum class BoxAnswer { Ok, Cancel, Yes, No };

struct BoxRequest {
    BoxStyle style = BoxStyle::System;
    QWidget* owner = nullptr;
    QString text;
    QString title;
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
    int xpIcon = 0;  // picture number of the styled box
    QPixmap picture; // the styled box's own picture when no number is given
    bool bold = false;
};

class BRELKIT_EXPORT MessageService {
public:
    virtual ~MessageService() = default;
    virtual BoxAnswer show(const BoxRequest& request) = 0;
};

// The service in use; the default one shows real dialogs.
BRELKIT_EXPORT MessageService& Messages();
// Replaces the service (nullptr restores the default); the caller keeps ownership.
BRELKIT_EXPORT void SetMessageService(MessageService* service);

// Shorthand for a plain system box.
BRELKIT_EXPORT BoxAnswer ShowBox(QWidget* owner, const QString& text, const QString& title, BoxIcon icon,
                                 BoxButtons buttons = BoxButtons::Ok);

// A service that records every box and answers from a script (default: the first button).
class RecordingMessageService : public MessageService {
public:
    BoxAnswer show(const BoxRequest& request) override {
        boxes.push_back(request);
        if (onShow)
            onShow(request);
        if (!answers.empty()) {
            const BoxAnswer a = answers.front();
            answers.erase(answers.begin());
            return a;
        }
        switch (request.buttons) {
        case BoxButtons::YesNo:
        case BoxButtons::YaTidak:
            return BoxAnswer::Yes;
        default:
            return BoxAnswer::Ok;
        }
    }
    std::vector<BoxRequest> boxes;
    std::vector<BoxAnswer> answers;
    std::function<void(const BoxRequest&)> onShow;
};

// Installs a service for the lifetime of a scope.
class ScopedMessageService {
public:
    explicit ScopedMessageService(MessageService* s) { SetMessageService(s); }
    ~ScopedMessageService() { SetMessageService(nullptr); }
    ScopedMessageService(const ScopedMessageService&) = delete;
    ScopedMessageService& operator=(const ScopedMessageService&) = delete;
};

} // namespace brelkit
