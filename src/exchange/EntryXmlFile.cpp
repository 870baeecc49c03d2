#include "exchange/EntryXmlFile.h"

#include "db/LeftToTheEnd.h"
#include "db/MessageSeam.h"
#include "exchange/ExchangeLog.h"
#include "exchange/ImportProgress.h"
#include "exchange/PieceDevice.h"
#include "exchange/XqzFormat.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QXmlStreamReader>

namespace {

// The formats nest six levels deep; the lookups and Qt's DOM walk nested
// elements recursively, so a document nested absurdly deep is refused before
// it could exhaust the stack.
constexpr int MaxNesting = 100;

// A node of the DOM (element, attribute, text, comment) takes some 250 bytes,
// so a few megabytes of empty elements would build gigabytes. A list of 5,000
// athletes, each on a sheet of 30 exercises, makes about a million nodes, with
// a judgement on every sheet about 1.7 million; twice the first is far above
// any real entry list and keeps the largest document taken to some 500 MiB.
constexpr int MaxNodes = 2000000;

} // namespace

EntryXmlFile::LoadResult EntryXmlFile::load(const QString &fileName, qint64 limit, QByteArray &content)
{
    content.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return NotOpened;
    // The size a file claims is checked first; the read is bounded as well
    // for files that report none.
    if (file.size() <= limit) {
        PieceDevice pieces(&file, ImportProgress::Reading);
        content = readUpTo(pieces, limit);
        if (pieces.stopped()) {
            content.clear();
            return ReadEnded;
        }
    }
    if (file.size() > limit || content.size() > limit) {
        qCWarning(zelmoExchange) << "entry list refused:" << fileName << "of" << file.size() << "bytes";
        content.clear();
        return TooLarge;
    }
    return Loaded;
}

QString EntryXmlFile::refusal(const QByteArray &content, bool &tooLarge, bool &ended)
{
    // The same parser as the one that builds the document, so both see the same
    // prolog. No entry-list format declares entities; expanding them is how
    // small documents exhaust memory, so a DTD that declares any is refused.
    // The nodes the DOM would hold are counted on the way: the byte limit alone
    // lets a file of empty elements through.
    tooLarge = false;
    ended = false;
    PieceDevice pieces(content, ImportProgress::Checking);
    QXmlStreamReader reader(&pieces);
    reader.setNamespaceProcessing(false);
    int depth = 0;
    qint64 nodes = 0;
    // A stopped piece device ends the document early; read from a device, the
    // parser would wait for the rest there, so an error ends the look.
    while (!reader.atEnd() && !reader.hasError()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            if (!reader.entityDeclarations().isEmpty() || reader.text().contains(QLatin1String("<!ENTITY")))
                return QStringLiteral("the document type declares entities");
            break;
        case QXmlStreamReader::StartElement:
            if (++depth > MaxNesting)
                return QStringLiteral("elements nested more than %1 deep").arg(MaxNesting);
            nodes += 1 + reader.attributes().size();
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // Blanks between elements make no node.
            if (reader.isCDATA() || !reader.isWhitespace())
                ++nodes;
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            ++nodes;
            break;
        default:
            break;
        }
        if (nodes > MaxNodes) {
            tooLarge = true;
            return QStringLiteral("more than %1 elements, attributes and texts").arg(MaxNodes);
        }
    }
    ended = pieces.stopped();
    return QString();
}

EntryXmlFile::ParseResult EntryXmlFile::parse(const QByteArray &content, QDomDocument &document, QString &syntaxError)
{
    syntaxError.clear();
    bool tooLarge = false;
    bool ended = false;
    const QString refused = refusal(content, tooLarge, ended);
    if (ended) {
        document.clear();
        return ParseEnded;
    }
    if (!refused.isEmpty()) {
        qCWarning(zelmoExchange) << "entry list refused:" << refused;
        document.clear();
        return tooLarge ? TooManyNodes : Refused;
    }

    // Built by the stream reader, which never loads an external DTD or entity.
    PieceDevice pieces(content, ImportProgress::Parsing);
    QXmlStreamReader reader(&pieces);
    reader.setNamespaceProcessing(false);
    QString message;
    int line = 0;
    int column = 0;
    const bool parsed = document.setContent(&reader, false, &message, &line, &column);
    if (pieces.stopped()) {
        // Part of a list is no list: nothing of it is read. Freeing the part built would hold the program's end up.
        LeftToTheEnd::drop(document);
        return ParseEnded;
    }
    if (parsed)
        return Parsed;
    // The parser's message may quote the file: it enters HTML escaped.
    syntaxError
        = QStringLiteral("XML-Syntax-Error %1 (line %2, column %3)").arg(message.toHtmlEscaped()).arg(line).arg(column);
    return SyntaxError;
}

void EntryXmlFile::showSyntaxWarning(const QString &title, const QString &syntaxError)
{
    MessageSeam::inform(nullptr, MessageBox::Information, title,
        QCoreApplication::translate("EntryXmlFile",
            "Beim Einlesen der Meldedatei ist folgende Warnung aufgetreten:<br>%1<br><br>Sollten im "
            "anschließenden Import <b>unerwartete Fehler</b> auftreten, ist die <b>Datei beschädigt</b>. "
            "Anderenfalls konnte die Meldung trotzdem gelesen werden.<br>")
            .arg(syntaxError),
        Qt::RichText);
}

QDomElement EntryXmlFile::findElement(const QString &tag, const QDomNode &parent)
{
    bool ended = false;
    return findBelow(tag, parent, ended);
}

QDomElement EntryXmlFile::findBelow(const QString &tag, const QDomNode &parent, bool &ended)
{
    if (parent.isNull())
        return QDomElement();
    for (QDomNode child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement() && child.toElement().tagName() == tag)
            return child.toElement();
    }
    for (QDomNode child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.hasChildNodes())
            continue;
        // A tag the list lacks is looked for through the whole document, which
        // takes long for a large list: once the program is ending, nothing is found.
        if (!ImportProgress::goOn(ImportProgress::Searching)) {
            ended = true;
            return QDomElement();
        }
        const QDomElement hit = findBelow(tag, child, ended);
        if (!hit.isNull() || ended)
            return hit;
    }
    return QDomElement();
}
