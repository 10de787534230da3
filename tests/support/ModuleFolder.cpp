/*
 * Swaps ModuleLoader's directory list and restores the saved one on destruction, so nested
 * instances must end in reverse order.
 */
#include "support/ModuleFolder.h"

#include "platform/ModuleLoader.h"

ModuleFolder::ModuleFolder(const QString& folder)
    : m_previous(ModuleLoader::moduleDirectories()) {
    ModuleLoader::setDirectoriesForTesting({folder});
}

ModuleFolder::~ModuleFolder() {
    ModuleLoader::setDirectoriesForTesting(m_previous);
}

QString ModuleFolder::builtModules() {
    // The default applies only when the variable is unset; an empty value is used as it is.
    return qEnvironmentVariable("VELMO_MODULE_DIR", QStringLiteral(VELMO_BINARY_DIR "/lib/velmo-remote"));
}

void ModuleFolder::useBuiltModules() {
    ModuleLoader::setDirectoriesForTesting({builtModules()});
}
