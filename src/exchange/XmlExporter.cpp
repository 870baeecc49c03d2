/*
 * Keeps only the target file name and the compression flag. exportStarter accepts nothing and
 * returns false. When a file name was given, the destructor logs a warning and shows a critical
 * message saying the file could not be made; no file is opened or written.
 */
#include "exchange/XmlExporter.h"

#include "db/MessageSeam.h"
#include "exchange/ExchangeLog.h"

XmlExporter::XmlExporter(const QString &fileName, int starterCount, int responsibleClubId, bool compress)
    : m_fileName(fileName), m_compress(compress)
{
    Q_UNUSED(starterCount)
    Q_UNUSED(responsibleClubId)
}

XmlExporter::~XmlExporter()
{
    if (m_fileName.isEmpty())
        return;
    qCWarning(zelmoExchange) << "XmlExporter: no XML writer in this edition, nothing written to" << m_fileName
                             << (m_compress ? "(compressed)" : "");
    MessageRequest request;
    request.icon = QMessageBox::Critical;
    request.title = QStringLiteral("XmlExporter");
    request.format = Qt::RichText;
    // The name is HTML-escaped because the message is shown as rich text.
    request.text = m_fileName.toHtmlEscaped() + QStringLiteral("<p>") + tr("Die Datei kann nicht angelegt werden: ")
        + tr("Der XML-Export fehlt in dieser Ausgabe noch.");
    MessageSeam::show(request);
}

bool XmlExporter::exportStarter(ACCompetitorSheet *sheet)
{
    Q_UNUSED(sheet)
    return false;
}
