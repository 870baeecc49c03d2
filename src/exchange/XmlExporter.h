#ifndef XMLEXPORTER_H
#define XMLEXPORTER_H

#include <QObject>
#include <QString>

class ACCompetitorSheet;

/**
 * The writer of scoring sheets and their judgements as an entry-list XML
 * file (plain, or compressed as ".xqz"), written when the writer is
 * destroyed. This edition cannot write the format yet: it writes no file
 * and, on destruction, tells the user that the file was not made.
 */
class XmlExporter : public QObject
{
    Q_OBJECT

public:
    XmlExporter(const QString &fileName, int starterCount, int responsibleClubId, bool compress);
    ~XmlExporter() override;
    Q_DISABLE_COPY(XmlExporter)

    /** Would append the sheet and the judgements of its queue; false: nothing is written. */
    bool exportStarter(ACCompetitorSheet *sheet);

private:
    QString m_fileName;
    bool m_compress;
};

#endif
