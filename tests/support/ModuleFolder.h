#pragma once

#include <QString>

// Makes ModuleLoader look for modules in `folder` alone while it lives (an empty folder: every
// module is missing), and in its usual folders afterwards. Modules already loaded stay in memory,
// but are looked for again in the folder.
class ModuleFolder {
public:
    explicit ModuleFolder(const QString& folder);
    ~ModuleFolder();
    ModuleFolder(const ModuleFolder&) = delete;
    ModuleFolder& operator=(const ModuleFolder&) = delete;

    // Where the build puts the modules (VELMO_MODULE_DIR as the tests are started).
    static QString builtModules();
};
