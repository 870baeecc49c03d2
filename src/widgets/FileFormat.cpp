#include "widgets/FileFormat.h"

#include "db/DurableFile.h"
#include "widgets/IconPictures.h"
#include "widgets/IconTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace {

struct Kind
{
    const char *extension;
    int icon; // icon table id; 0 for none
};

// Indexed by code.
const Kind kKinds[] = {
    { "", 0 }, // none
    { "xml", 47 }, // registration XML
    { "xml", 90 }, // entry list
    { "xqz", 90 }, // compressed entry list
    { "xml", 90 }, // entry list, either form
    { "", 0 }, // not assigned
    { "pdf", 51 },
    { "csv", 87 }, // judgements
    { "xls", 0 }, // judgements as workbook
    { "ldb", 0 }, // data file: own picture
    { "xls", 0 }, // entry workbook: own picture
    { "", 82 }, // team entry
    { "csv", 88 }, // training times
    { "csv", 91 },
    { "xml", 91 },
};
const int kKindCount = int(sizeof(kKinds) / sizeof(kKinds[0]));

const qint64 kXmlProbeBytes = 10000;
const qint64 kCsvProbeBytes = 100;

/** The first bytes of a file as UTF-8 text up to the first zero byte; empty when it cannot be read. */
QString leadingText(const QFileInfo &file, qint64 bytes)
{
    QFile in(file.filePath());
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    QByteArray head = in.read(bytes);
    const int zero = head.indexOf('\0');
    if (zero >= 0)
        head.truncate(zero);
    return QString::fromUtf8(head);
}

int xmlKind(const QFileInfo &file)
{
    const QString text = leadingText(file, kXmlProbeBytes);
    auto holds = [&text](const char *marker) { return text.contains(QLatin1String(marker), Qt::CaseInsensitive); };
    if (holds("cycleball_notification"))
        return FormatQuibXml;
    if (holds("Kunstradmeldung"))
        return FormatVaskuXml;
    if (holds("Teammeldung"))
        return FormatTeamXml;
    if (holds("Meldung"))
        return holds("Wertungsblatt") ? FormatJudgementCsv : FormatXmlAny;
    return FormatNone;
}

QPixmap paintedPixmap(int width, int height, void (*draw)(QPainter &))
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return pixmap;
}

/** A data file: a stack of discs, 32 x 32. */
void drawDatabase(QPainter &p)
{
    const QColor edge(0x1f, 0x4e, 0x79);
    for (int level = 2; level >= 0; --level) {
        const qreal top = 5 + level * 7;
        QLinearGradient side(4, 0, 28, 0);
        side.setColorAt(0, QColor(0x4a, 0x90, 0xd0));
        side.setColorAt(0.5, QColor(0x9c, 0xcc, 0xf5));
        side.setColorAt(1, QColor(0x3a, 0x78, 0xb8));
        p.setPen(QPen(edge, 1));
        p.setBrush(side);
        p.drawRect(QRectF(4.5, top + 3, 23, 7));
        p.drawEllipse(QRectF(4.5, top + 6.5, 23, 7));
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(5, top + 3, 22, 7.5));
        p.setPen(QPen(edge, 1));
        p.setBrush(QColor(0xc8, 0xe4, 0xfa));
        p.drawEllipse(QRectF(4.5, top, 23, 7));
    }
}

/** An entry workbook: a sheet with a table and a green "X" badge, 56 x 70. */
void drawWorkbook(QPainter &p)
{
    IconPictures::sheet(p, QRectF(6.5, 2.5, 46, 62));
    IconPictures::grid(p, QRectF(12.5, 22.5, 34, 36), 6, 3, QColor(0xc6, 0xe6, 0xc6));
    IconPictures::shadedTile(
        p, QRectF(2.5, 6.5, 24, 22), 3, QColor(0x2e, 0xa0, 0x4c), QColor(0x1b, 0x6e, 0x32), QColor(0x12, 0x50, 0x24));
    p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 11.5), QPointF(20, 23.5));
    p.drawLine(QPointF(20, 11.5), QPointF(9, 23.5));
}

} // namespace

const char *fileFormatExtension(int code)
{
    if (code < 0 || code >= kKindCount)
        return "";
    return kKinds[code].extension;
}

QIcon fileKindIcon(int code)
{
    if (code == FormatDatabase)
        return QIcon(paintedPixmap(32, 32, drawDatabase));
    if (code == FormatHKG)
        return QIcon(paintedPixmap(56, 70, drawWorkbook));
    if (code < 0 || code >= kKindCount || kKinds[code].icon == 0)
        return QIcon();
    return getIcon(kKinds[code].icon, true);
}

int detectFileFormat(const QFileInfo &file)
{
    const QString suffix = file.suffix();
    auto is = [&suffix](const char *name) { return suffix.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("xqz"))
        return FormatXmlAny;
    if (is("ldb"))
        return FormatDatabase;
    if (is("xml"))
        return xmlKind(file);
    if (is("pdf"))
        return FormatPdf;
    if (is("xls") || is("xlsx"))
        return FormatHKG;
    if (is("csv")) {
        const QString text = leadingText(file, kCsvProbeBytes);
        return text.contains(QLatin1String("TRAINING"), Qt::CaseInsensitive) ? FormatKorvellCsv : FormatQuibCsv;
    }
    return FormatNone;
}

QString defaultDocumentFolder()
{
    const QString folder = QDir::homePath() + QStringLiteral("/Kunstrad");
    // Files are saved into it at once: its name is on disk before theirs.
    DurableFile::makeFolders(folder);
    return folder + QLatin1Char('/');
}
