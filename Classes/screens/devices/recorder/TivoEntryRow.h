#pragma once

#include <memory>

#include "model/Tivo.h"
#include "ui/TableCell.h"

class ViewController;

// A row of the recorder and folder screens: a folder with its count of recordings, or a
// recording with its episode; either opens its own screen.
class TivoEntryRow {
public:
    static TableCell cell(const ShowRecord& entry);
    // The folder screen for a folder, the details screen for a recording.
    static ViewController* screen(const ShowRecord& entry, const std::shared_ptr<Tivo>& recorder);
};
