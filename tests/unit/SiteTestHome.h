#pragma once

#include <memory>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "SiteCallRecorder.h"
#include "SiteCommands.h"
#include "SiteHome.h"
#include "SiteScriptEngine.h"
#include "support/TestEnvironment.h"

// A small site with one device of each kind the commands act on, its clock stopped at
// 2026-12-15 10:00 (Los Angeles), two camera photos as files, and a collector for the reports
// it sends ("to|payload" texts) and the calls it records (JSON lines).
class SiteTestHome : public TestEnvironment {
public:
    static const QByteArray fixture;
    // Inline, so that tables of test cases in other files can use them while they are built.
    static inline const QString phoneA = QStringLiteral("anna@velmo.test/phone"); // asked for the environment
    // asked for the environment and registered as "PHONE-B"
    static inline const QString phoneB = QStringLiteral("ben@velmo.test/phone");

protected:
    void SetUp() override;

    // Loads the fixture, wires the engine and the recorder; false with the loader's message.
    bool load(const QByteArray& xml, QString* error = nullptr);
    // phoneA and phoneB ask for the environment; phoneB registers; the collectors are emptied.
    void subscribePhones();
    bool run(const QString& script, const QString& from = phoneA, QString* error = nullptr);
    QStringList takeReports();
    QStringList recordedCalls() const;

    QDateTime now;
    std::unique_ptr<SiteHome> home;
    std::unique_ptr<SiteCommands> commands;
    std::unique_ptr<SiteCallRecorder> recorder;
    std::unique_ptr<SiteScriptEngine> engine;
    QString recordPath;
    QStringList reports;
};
