/*
 * Starts from refusal: a request passes only if the case for its resource type sets allowed, so
 * unlisted types are blocked.
 */
#include "PreviewRequestFilter.h"

#include <QWebEngineUrlRequestInfo>

namespace korvane {

void PreviewRequestFilter::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QUrl url = info.requestUrl();
    const QString scheme = url.scheme();
    bool allowed = false;
    switch (info.resourceType()) {
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
        allowed = url == m_file;
        break;
    case QWebEngineUrlRequestInfo::ResourceTypeImage:
        allowed = scheme == QLatin1String("http") || scheme == QLatin1String("https");
        break;
    default:
        break;
    }
    if (!allowed)
        info.block(true);
}

} // namespace korvane
