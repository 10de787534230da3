/*
 * Holds one process-wide flag and signals only when it changes, so setting the same value again is
 * silent.
 */
#include "platform/NetworkActivityIndicator.h"

NetworkActivityIndicator* NetworkActivityIndicator::shared() {
    static NetworkActivityIndicator indicator;
    return &indicator;
}

void NetworkActivityIndicator::setVisible(bool visible) {
    if (m_visible == visible)
        return;
    m_visible = visible;
    emit visibilityChanged(visible);
}
