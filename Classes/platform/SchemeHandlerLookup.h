#pragma once

#include <QObject>
#include <QString>

class QProcess;
class QTimer;

// Whether the desktop has a program for a kind of address ("mailto"), asked as xdg-open asks it:
// `xdg-mime query default x-scheme-handler/<scheme>`, which follows the XDG mime-apps lists and
// desktop entries (XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_DATA_HOME, XDG_DATA_DIRS), or KDE's own
// store on KDE. Only the answer is read: nothing it names is started. The query is a shell script
// that can take a second on a busy machine, so the answer comes from the event loop.
class SchemeHandlerLookup : public QObject {
    Q_OBJECT
public:
    enum class Answer {
        Registered,    // a program is registered for the scheme
        NotRegistered, // the desktop knows of none
        Unknown,       // the desktop could not be asked (no xdg-mime, no answer in time)
    };
    static constexpr int timeoutMs = 5000;

    // Starts asking about `scheme`; answered() follows once.
    explicit SchemeHandlerLookup(const QString& scheme, QObject* parent = nullptr);
    ~SchemeHandlerLookup() override;

signals:
    void answered(SchemeHandlerLookup::Answer answer);

private:
    void finish(Answer answer);

    QProcess* m_process = nullptr; // a child
    QTimer* m_timeout = nullptr;   // a child
    bool m_answered = false;
};
