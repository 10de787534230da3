#pragma once

#include <QString>
#include <QStringList>

// Makes ModuleLoader look for modules in `folder` alone while it lives (an empty folder: every
// module is missing), and where it looked before afterwards. Modules already loaded stay in memory,
// but are looked for again in the folder.
class ModuleFolder {
public:
    explicit ModuleFolder(const QString& folder);
    ~ModuleFolder();
    ModuleFolder(const ModuleFolder&) = delete;
    ModuleFolder& operator=(const ModuleFolder&) = delete;

    // Where the build puts the modules: the test programs' module folder, unless VELMO_MODULE_DIR
    // names another (the application itself never reads that variable).
    static QString builtModules();
    // Points ModuleLoader at builtModules() for the whole test program (the test main does it).
    static void useBuiltModules();

private:
    QStringList m_previous;
};
