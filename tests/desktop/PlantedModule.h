#pragma once

#include <QObject>

// A module planted in a folder the application must not search. Its code leaves a mark when it is
// loaded: the file named by VELMO_PLANTED_MARK, holding the module's path.
class PlantedModule : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "online.velmo.PlantedModule")
};
