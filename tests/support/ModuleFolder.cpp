#include "support/ModuleFolder.h"

#include "platform/ModuleLoader.h"

ModuleFolder::ModuleFolder(const QString& folder) {
    ModuleLoader::setDirectoriesForTesting({folder});
}

ModuleFolder::~ModuleFolder() {
    ModuleLoader::setDirectoriesForTesting({});
}

QString ModuleFolder::builtModules() {
    return QStringLiteral(VELMO_BINARY_DIR "/lib/velmo-remote");
}
