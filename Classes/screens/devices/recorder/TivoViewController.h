#pragma once

#include <memory>

#include "screens/common/ListViewController.h"

class Device;
class Tivo;

// A recorder's own screen: "Recorded Programs", its top-level recordings and folders. A listing
// that arrives while the screen is visible shows at once.
class TivoViewController : public ListViewController {
    Q_OBJECT
public:
    explicit TivoViewController(QObject* parent = nullptr);

    std::shared_ptr<Device> device() const { return m_device; }
    void setDevice(const std::shared_ptr<Device>& device);
    void favorite();

    void viewWillAppear(bool animated) override;

private:
    std::shared_ptr<Device> m_device;
    std::shared_ptr<Tivo> m_recorder;
};
