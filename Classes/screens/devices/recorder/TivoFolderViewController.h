#pragma once

#include <memory>

#include "model/Tivo.h"
#include "screens/common/ListViewController.h"

// The entries of one folder of a recorder's listing. The folder is kept as it was given: a new
// listing of the recorder does not change an open folder screen.
class TivoFolderViewController : public ListViewController {
    Q_OBJECT
public:
    explicit TivoFolderViewController(QObject* parent = nullptr);

    const ShowRecord& folder() const { return m_folder; }
    void setFolder(const ShowRecord& folder);
    std::shared_ptr<Tivo> device() const { return m_device; }
    void setDevice(const std::shared_ptr<Tivo>& device) { m_device = device; }

private:
    ShowList children() const;

    ShowRecord m_folder;
    std::shared_ptr<Tivo> m_device;
};
