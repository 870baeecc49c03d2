#ifndef MELDEEXPORTER_H
#define MELDEEXPORTER_H

#include <QByteArray>
#include <QObject>
#include <QString>

class ACCompetitorSheet;
class Wertungsbogen;

/**
 * The base of the entry-list writers: the target file and the two options
 * every writer takes, and the two ways a scoring sheet is handed over. A
 * writer lives for one export; what it writes reaches the file when it is
 * destroyed.
 */
class MeldeExporter : public QObject
{
    Q_OBJECT

public:
    MeldeExporter(const QString &fileName, int starterCount, int responsibleClubId);
    ~MeldeExporter() override;
    Q_DISABLE_COPY(MeldeExporter)

    /** A judged sheet of the older record path; the base writes nothing and returns true. */
    virtual bool exportWertungsbogen(Wertungsbogen *form);
    /** A competitor's sheet with the judgements in its list; the base writes nothing and returns false. */
    virtual bool exportStarter(ACCompetitorSheet *sheet);

protected:
    QString fileName;
    /** The file name in the local 8-bit encoding, for messages that show it as the system sees it. */
    QByteArray fileNameLocal8Bit;
    int starterCount;
    /** The club whose contact person is named as responsible; 0 for none. */
    int responsibleClubId;
};

#endif
