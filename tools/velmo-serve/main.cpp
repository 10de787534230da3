// velmo-serve: serves the files of one folder over HTTP on loopback, for the demo's news feed and
// the pages it links to. Read once at start; runs until it is terminated.
//
//   velmo-serve --root DIR [--port PORT]
#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "LocalHttpServer.h"

namespace {
// Goes by the last suffix without regard to case: "News.RSS" is served as a feed.
QByteArray contentTypeOf(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("xml") || suffix == QLatin1String("rss"))
        return "application/rss+xml; charset=utf-8";
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return "text/html; charset=utf-8";
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    if (suffix == QLatin1String("css"))
        return "text/css; charset=utf-8";
    return "application/octet-stream";
}

// Every regular file below `root`, at its path relative to the root. Returns how many.
int serveFolder(LocalHttpServer& server, const QString& root) {
    const QDir base(root);
    int count = 0;
    QDirIterator files(root, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // A file that cannot be opened is reported and left out of the count, so main() gives
            // up only when not a single file could be loaded.
            std::fprintf(stderr, "velmo-serve: cannot read %s\n", qUtf8Printable(path));
            continue;
        }
        LocalHttpServer::Response response;
        response.body = file.readAll();
        response.contentType = contentTypeOf(path);
        // Keys have the form a request line uses: with the root "/srv/demo", the file
        // "/srv/demo/news/feed.xml" is found at "/news/feed.xml". Folders get no entry, so "/"
        // itself answers 404.
        server.setResponse(QLatin1Char('/') + base.relativeFilePath(path), response);
        ++count;
    }
    return count;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves the files of DIR over HTTP on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption rootOption(QStringLiteral("root"), QStringLiteral("Folder to serve."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("Port to listen on (default: any free one)."), QStringLiteral("PORT"));
    parser.addOptions({rootOption, portOption});
    // Handles --help and unknown options itself and ends the program for them.
    parser.process(application);

    bool portOk = true;
    // portOk turns false for text such as "abc" or "-1" and stays true without the option, where
    // port 0 lets the system choose.
    const uint port = parser.isSet(portOption) ? parser.value(portOption).toUInt(&portOk) : 0;
    // The upper bound matters because of the cast to quint16 further down: 65536 would become 0
    // and quietly mean a free port.
    if (!parser.isSet(rootOption) || !QFileInfo(parser.value(rootOption)).isDir() || !portOk || port > 65535) {
        std::fprintf(stderr, "velmo-serve: needs --root DIR (an existing folder) and at most a valid --port\n");
        return 2;
    }
    LocalHttpServer server;
    // The table is filled before the server listens, so the first request already finds all loaded
    // files.
    if (serveFolder(server, parser.value(rootOption)) == 0) {
        std::fprintf(stderr, "velmo-serve: no files to serve in %s\n", qUtf8Printable(parser.value(rootOption)));
        return 1;
    }
    if (!server.listen(quint16(port))) {
        std::fprintf(stderr, "velmo-serve: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    // Must come after listen(), since url() asks the server for the port it really got.
    std::fprintf(stdout, "velmo-serve: serving %s at %s\n", qUtf8Printable(parser.value(rootOption)),
                 qUtf8Printable(server.url(QStringLiteral("/")).toString()));
    // Output to a pipe is buffered in blocks; without the flush, a program waiting for this
    // address would not see it.
    std::fflush(stdout);
    QObject::connect(&server, &LocalHttpServer::served, [](const QString& path, int status) {
        std::fprintf(stdout, "GET %s %d\n", qUtf8Printable(path), status);
        std::fflush(stdout);
    });
    return application.exec();
}
