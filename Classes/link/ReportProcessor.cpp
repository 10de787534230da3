#include "link/ReportProcessor.h"

#include "link/XMPPManager.h"

void ReportProcessor::processMessageFrom(xmlNodePtr, const QString&) {
    // TODO(model): site reports
}
