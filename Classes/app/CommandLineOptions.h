#pragma once

#include <optional>

#include <QString>
#include <QStringList>

// The run-time options of velmo-remote. Build settings give the defaults; these override them
// for the demo, tests and a user checking an account from a shell. The password never appears
// on the command line: --password-stdin reads it once and stores it in the keychain.
class CommandLineOptions {
public:
    // Parses the arguments (program name first). False on an error, with errorText() set.
    // Runs before any application object exists.
    bool parse(int argc, char** argv);
    QString errorText() const { return m_error; }
    QString helpText() const { return m_help; }
    bool helpRequested() const { return m_helpRequested; }
    bool versionRequested() const { return m_versionRequested; }
    // "velmo-remote 1.2.3" and a line break; the version is the build's project version.
    static QString versionText();

    std::optional<QString> settingsDir;
    std::optional<QString> serviceDomain;
    std::optional<QString> serviceHost;
    std::optional<quint16> servicePort;
    std::optional<QString> caFile;
    std::optional<QString> newsUrl;
    std::optional<QString> username;
    bool passwordStdin = false;
    // Seconds to watch the session without a window.
    std::optional<int> probeSeconds;
    // Folder for the screenshot tour: every screen rendered to PNG, then quit.
    std::optional<QString> screenshotsDir;
    // With --screenshots: the sites the live tour waits for (empty: the first to register).
    QStringList tourSites;
    // Quit once the window has been painted (timing the launch).
    bool quitAfterFirstPaint = false;
    // A recorded NMEA track replayed as this phone's position.
    std::optional<QString> nmeaFile;

    // Applies the storage and service options: the isolated settings folder (with its own
    // keychain service name) and the service the connection manager signs in to.
    void applyStorage() const;
    void applyService() const;
    // Makes the location reporter replay --nmea-file instead of asking the system.
    void applyLocation() const;
    // Stores --username and the password read from standard input, as the account screen does.
    // False with an error text when the password cannot be read or stored.
    bool storeAccount(QString* error) const;

private:
    QString m_error;
    QString m_help;
    bool m_helpRequested = false;
    bool m_versionRequested = false;
};
