#pragma once

#include <QString>

// The service started by the integration fixture (scripts/test-service), read from its
// service.env; or a private one a test starts and stops itself. The fixture runs once per server
// (Prosody, ejabberd); a private service runs the fixture's server.
class TestService {
public:
    enum class Server { Prosody, Ejabberd };

    static const TestService& shared();

    // Starts a private service in `directory` with the given script arguments, on the fixture's server.
    static TestService start(const QString& directory, const QStringList& arguments);
    static void stop(const QString& directory);
    // Starts a stopped service again on its port with its accounts, as a service restarts.
    static bool restart(const QString& directory);
    static TestService read(const QString& directory);

    bool isValid() const { return port != 0; }
    // What a test expects of a server's own behaviour (its refusals, what it logs) depends on this.
    bool isEjabberd() const { return server == Server::Ejabberd; }

    QString directory;
    Server server = Server::Prosody;
    QString domain;
    quint16 port = 0;
    QString caFile;
    QString otherCaFile;
    QString logFile;
    // Served with the domain's certificate: a client asking for it must refuse the certificate.
    QString extraHost;

    // The accounts the fixture creates.
    static constexpr const char* phoneUser = "phone";
    static constexpr const char* phonePassword = "Phone-Secret-7f3a";
    static constexpr const char* homeUser = "home";
    static constexpr const char* homePassword = "home-pw";
    static constexpr const char* cabinUser = "cabin";
    static constexpr const char* cabinPassword = "cabin-pw";
};
