#include "exchange/MeldeImportDialog.h"

#include "db/MessageSeam.h"
#include "exchange/ExchangeLog.h"

#include <QFileInfo>

MeldeImportDialog::MeldeImportDialog(bool interactive) : m_interactive(interactive)
{ }

bool MeldeImportDialog::importFile(WertungListeDB *db, ReglementDB *reglement)
{
    Q_UNUSED(db)
    Q_UNUSED(reglement)
    qCWarning(zelmoExchange) << "MeldeImportDialog: no entry-list import in this edition" << m_presetFile
                             << "interactive" << m_interactive;
    MessageRequest request;
    request.icon = QMessageBox::Information;
    request.title = tr("Import");
    request.format = Qt::RichText;
    request.text = tr("Der Import von Meldelisten fehlt in dieser Ausgabe noch.");
    if (!m_presetFile.isEmpty())
        request.text += QStringLiteral("<br>") + tr("Nicht importiert: %1").arg(m_presetFile.toHtmlEscaped());
    MessageSeam::show(request);
    return false;
}

void MeldeImportDialog::importRequest(const QStringList &list, WertungListeDB *db, ReglementDB *reglement)
{
    for (const QString &entry : list) {
        qCDebug(zelmoExchange) << "MeldeImportDialog::importRequest" << entry;
        if (!QFileInfo(entry).isFile())
            continue;
        m_presetFile = entry;
        importFile(db, reglement);
    }
    m_presetFile.clear();
}
