#pragma once

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

#include "model/ApplicationModel.h"
#include "platform/SettingsStore.h"

// The main of a benchmark program over the home model: the application object (QApplication for
// programs that draw, on the offscreen platform unless told otherwise), settings in a throwaway
// folder, every benchmark asked for, then the shared model released.
template <typename Application> int runBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    QTemporaryDir settings;
    SettingsStore::setStorageDirectory(settings.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ApplicationModel::resetSharedForTesting();
    return 0;
}
