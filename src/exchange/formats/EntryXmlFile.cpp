#include "exchange/formats/EntryXmlFile.h"

#include "db/MessageSeam.h"
#include "exchange/formats/ExchangeLog.h"
#include "exchange/formats/ImportProgress.h"
#include "exchange/formats/PieceDevice.h"
#include "exchange/formats/XmlTagBound.h"
#include "exchange/formats/XqzFormat.h"
#include "exchange/formats/XqzStream.h"

#include <QCoreApplication>
#include <QDebug>
#include <QXmlStreamReader>

#include <optional>

namespace {

// The formats nest six levels deep; the look through a list keeps a little
// for each element open, and the lookups go down nested elements
// recursively, so a list nested absurdly deep is refused.
constexpr int MaxNesting = 100;

// What reading a list costs is what the reader keeps of it: a record for
// each sheet and each person (a kilobyte or two with its share of the
// indexes), and the one part it holds whole at a time. A list of 30,000
// athletes, each on a sheet of their own, has 60,000 such entries; a bit
// more than three times that is far above any real entry list.
constexpr qint64 MaxEntries = 200000;

// A part taken whole costs some 100 bytes an element, attribute or text: an
// entry with its sheet is a few hundred of them, with a hundred judgements
// of four juries some 60,000. The bounds keep one part below some 60 MiB.
constexpr ListElement::Limits PartLimits { 250000, 16 * 1024 * 1024 };

QString translated(const char *text)
{
    return QCoreApplication::translate("EntryXmlFile", text);
}

/** The reason of a part refused for what taking it whole would cost. */
QString partTooLarge(const QString &tag, qint64 line)
{
    return translated("Das Element „%1“ in Zeile %2 ist zu groß für eine Meldedatei (höchstens %3 Elemente, Attribute "
                      "und Texte, %4 Zeichen Text).")
        .arg(tag.toHtmlEscaped())
        .arg(line)
        .arg(PartLimits.nodes)
        .arg(PartLimits.characters);
}

/** What is wrong with a compressed list, as the user is told it. */
QString compressedRefusal(const XqzStream &stream)
{
    switch (stream.fault()) {
    case XqzStream::DeclaresTooMuch:
        return translated("Die Datei ist entpackt zu groß für eine Meldedatei (%1 Bytes, höchstens %2 MiB).")
            .arg(stream.declared())
            .arg(MaxEntryListBytes >> 20);
    case XqzStream::Implausible:
        return translated("Die Datei gibt entpackt %1 Bytes an, mehr als das %2-fache ihrer %3 komprimierten Bytes: "
                          "Das ist keine Meldedatei.")
            .arg(stream.declared())
            .arg(XqzStream::MaxPlausibleRatio)
            .arg(stream.compressedBytes());
    case XqzStream::HoldsMore:
        return translated("Die komprimierte Datei enthält mehr als die %1 Bytes, die sie angibt: Die Datei ist "
                          "beschädigt.")
            .arg(stream.declared());
    case XqzStream::EndsEarly:
        return translated("Die komprimierte Datei endet vorzeitig: Die Datei ist beschädigt.");
    case XqzStream::NoFault:
    case XqzStream::Damaged:
    case XqzStream::Stopped:
        break;
    }
    return translated("Die komprimierte Datei ist beschädigt.");
}

bool isOneOf(const QStringRef &tag, const QStringList &tags)
{
    for (const QString &one : tags) {
        if (one == tag)
            return true;
    }
    return false;
}

} // namespace

/** What the look keeps of an element while it is open. */
struct EntryXmlFile::Frame
{
    qint64 ordinal = -1;
    QString tag;
    qint64 line = 0;
    qint64 nodes = 0;
    qint64 characters = 0;
    quint32 carries = 0;
    /** Per section: the first child with its tag, and the first hit below a child (the lookup rule). */
    std::vector<Found> direct;
    std::vector<Found> deep;

    void reset(qint64 at, size_t sections)
    {
        ordinal = at;
        nodes = 0;
        characters = 0;
        direct.assign(sections, Found());
        deep.assign(sections, Found());
    }
};

/** What a look keeps while it goes through the list. */
struct EntryXmlFile::Look
{
    Look(QIODevice &device, size_t sections) : reader(&device)
    {
        reader.setNamespaceProcessing(false);
        frames[0].reset(-1, sections);
    }

    QXmlStreamReader reader;
    /** The frames of the document and of the elements open in it, kept for reuse. */
    std::vector<Frame> frames = std::vector<Frame>(1);
    size_t open = 0;
    qint64 ordinals = 0;
    qint64 entries = 0;
};

/**
 * The parts a look hands over on its way. Where a section stands is known
 * for sure only at the list's end (the lookup rule prefers a direct child to
 * an earlier hit deeper down); on the way, the document's root, or its first
 * direct child with the section's tag, is taken to be it, and the end
 * confirms that. The first look takes only small parts, one at a time:
 * whatever else comes the stream is no longer exact and hands nothing more.
 * A look that knows the places an earlier one found (again) takes each
 * section where it stands, however deep, each part up to the limits of one
 * taken whole, and a part inside another as well as the one around it.
 */
class EntryXmlFile::Stream
{
public:
    Stream(
        const QVector<Section> &all, const QVector<int> &sections, const Taker &taker, const std::vector<Found> *places)
        : m_all(all)
        , m_sections(sections)
        , m_taker(taker)
        , m_anchor(size_t(all.size()), -1)
        , m_again(places != nullptr)
        , m_limits(places ? PartLimits : StreamedPart)
    {
        for (const int section : sections) {
            const Take take = all.at(section).take;
            if (take != Take::Itself && take != Take::Children)
                m_exact = false;
            if (places)
                m_anchor[size_t(section)] = (*places)[size_t(section)].ordinal;
        }
    }

    bool exact() const { return m_exact; }

    /** A start tag at depth (the root at 1) below the element of ordinal parent. */
    void start(QXmlStreamReader &reader, qint64 ordinal, size_t depth, qint64 parent)
    {
        if (!m_exact)
            return;
        const QStringRef tag = reader.qualifiedName();
        quint32 claims = 0;
        for (const int section : m_sections) {
            const Section &wanted = m_all.at(section);
            qint64 &anchor = m_anchor[size_t(section)];
            if (!m_again && anchor < 0 && depth <= 2 && wanted.tag == tag)
                anchor = ordinal;
            const bool claimed = wanted.take == Take::Itself
                ? anchor == ordinal
                : anchor >= 0 && parent == anchor && (wanted.only.isEmpty() || wanted.only == tag)
                    && (wanted.withAttribute.isEmpty() || reader.attributes().hasAttribute(wanted.withAttribute));
            if (claimed)
                claims |= 1u << section;
        }
        // A part inside another is no part the first look hands over the way the passes would.
        if (!m_open.empty() && claims != 0 && !m_again)
            return drop();
        for (Open &open : m_open)
            open.builder->start(reader);
        if (claims != 0) {
            m_open.emplace_back();
            Open &open = m_open.back();
            open.part = std::make_unique<ListElement>();
            open.builder = std::make_unique<ListElement::Builder>(*open.part);
            open.claims = claims;
            open.builder->start(reader);
        }
        checkLimits();
    }

    void text(QXmlStreamReader &reader)
    {
        if (m_open.empty())
            return;
        for (const Open &open : m_open) {
            if (open.builder->characters() + reader.text().size() > m_limits.characters)
                return drop();
        }
        for (Open &open : m_open)
            open.builder->text(reader);
        checkLimits();
    }

    void end()
    {
        // The innermost part open ends first: it is handed over before the one around it goes on.
        for (size_t i = m_open.size(); i-- > 0;) {
            if (m_open[i].builder->end()) {
                Open ended = std::move(m_open[i]);
                m_open.erase(m_open.begin() + qint64(i));
                hand(ended);
            }
        }
    }

    /** The list broke off: the parts open are handed over as far as they go, the innermost first. */
    void cut()
    {
        while (!m_open.empty()) {
            Open ended = std::move(m_open.back());
            m_open.pop_back();
            hand(ended);
        }
    }

    /** The list ended: each section stands where the look found it, or it was not streamed exactly. */
    void confirm(const std::vector<Found> &found)
    {
        for (const int section : m_sections) {
            if (found[size_t(section)].ordinal != m_anchor[size_t(section)])
                m_exact = false;
        }
    }

private:
    // A part taken on the first look is an entry with its sheet, or a contact: a few hundred elements. A larger
    // one (an entry with the judgements of its runs) waits for the look that knows the places, so that a list of
    // one huge entry costs the first look no more than any other.
    static constexpr ListElement::Limits StreamedPart { 8192, 1 << 20 };

    /** A part being taken, with the sections it is handed to. */
    struct Open
    {
        std::unique_ptr<ListElement> part;
        std::unique_ptr<ListElement::Builder> builder;
        quint32 claims = 0;
    };

    void checkLimits()
    {
        for (const Open &open : m_open) {
            if (open.builder->nodes() > m_limits.nodes || open.builder->characters() > m_limits.characters)
                return drop();
        }
    }

    void hand(Open &ended)
    {
        ended.builder.reset();
        for (const int section : m_sections) {
            if ((ended.claims & (1u << section)) != 0 && m_exact && !m_taker(section, *ended.part))
                m_exact = false;
        }
    }

    void drop()
    {
        m_open.clear();
        m_exact = false;
    }

    const QVector<Section> &m_all;
    const QVector<int> m_sections;
    const Taker &m_taker;
    /** Per section, the ordinal of the element taken to be it; -1 while none is. */
    std::vector<qint64> m_anchor;
    const bool m_again;
    const ListElement::Limits m_limits;
    bool m_exact = true;
    /** The parts being taken, the outermost first. */
    std::vector<Open> m_open;
};

/** The device a look or a pass reads the list from: the file's bytes, or what they uncompress to. */
class EntryXmlFile::Source
{
public:
    Source(QFile &file, bool compressed, ImportProgress::Phase phase)
    {
        file.seek(0);
        if (compressed)
            m_compressed = std::make_unique<XqzStream>(&file, phase);
        else
            m_plain = std::make_unique<PieceDevice>(&file, phase);
        m_bound = std::make_unique<XmlTagBound>(
            m_compressed ? static_cast<QIODevice *>(m_compressed.get()) : static_cast<QIODevice *>(m_plain.get()));
    }

    /** What the parser reads: the list's bytes, each tag bounded before the parser sees it. */
    QIODevice &device() const { return *m_bound; }
    bool stopped() const { return m_compressed ? m_compressed->stopped() : m_plain->stopped(); }
    XqzStream *compressed() const { return m_compressed.get(); }
    /** Why a tag ended the list early; empty when none did. */
    QString tagRefusal() const { return m_bound->refusal(); }

private:
    std::unique_ptr<PieceDevice> m_plain;
    std::unique_ptr<XqzStream> m_compressed;
    std::unique_ptr<XmlTagBound> m_bound;
};

EntryXmlFile::EntryXmlFile(const QString &fileName, bool compressed, QVector<Section> sections, QStringList entryTags)
    : m_file(fileName), m_compressed(compressed), m_sections(std::move(sections)), m_entryTags(std::move(entryTags))
{
    m_file.open(QIODevice::ReadOnly);
}

EntryXmlFile::~EntryXmlFile() = default;

bool EntryXmlFile::has(int section) const
{
    return section >= 0 && size_t(section) < m_found.size() && m_found[size_t(section)].ordinal >= 0;
}

EntryXmlFile::Check EntryXmlFile::check()
{
    return m_checked ? m_check : inspect(nullptr);
}

EntryXmlFile::Check EntryXmlFile::stream(const QVector<int> &sections, const Taker &taker, bool again, bool &exact)
{
    // The places the last look found, as long as it found them in a list it may read.
    const std::vector<Found> places = m_found;
    again = again && m_checked && (m_check == Checked || m_check == SyntaxError) && places.size() == m_found.size();
    Stream stream(m_sections, sections, taker, again ? &places : nullptr);
    const Check found = inspect(&stream);
    exact = stream.exact() && (found == Checked || found == SyntaxError);
    return found;
}

EntryXmlFile::Check EntryXmlFile::inspect(Stream *stream)
{
    m_checked = true;
    if (!m_file.isOpen())
        return m_check = NotOpened;
    // The size a file claims is checked first; a pass is bounded as well for files that report none.
    const qint64 limit = m_compressed ? MaxCompressedEntryListBytes : MaxEntryListBytes;
    if (m_file.size() > limit) {
        qCWarning(zelmoExchange) << "entry list refused:" << m_file.fileName() << "of" << m_file.size() << "bytes";
        return m_check = TooLarge;
    }
    // Bytes that do not begin as a compressed list does are read as they are, and fail as a syntax error when
    // they are no list at all; a compressed list is refused for what is wrong with it.
    // Each look decides it anew from the file's first bytes, and the passes after it read as it decided.
    m_inflated = m_compressed && XqzStream::looksCompressed(m_file);
    if (m_compressed && !m_inflated)
        qCDebug(zelmoExchange) << "entry list named compressed is not:" << m_file.fileName();
    if (m_inflated) {
        const Source source(m_file, true, ImportProgress::Checking);
        const Check found = look(source, stream);
        XqzStream *compressed = source.compressed();
        if (compressed->stopped())
            return m_check = Ended;
        // What the look refused needs no more of the stream.
        if (compressed->failure().isEmpty() && (found == BeyondLimits || found == Refused))
            return m_check = found;
        // The look may end before the stream does: the whole stream must be good to be taken as one.
        if (compressed->failure().isEmpty() && compressed->readToTheEnd()) {
            qCDebug(zelmoExchange, "open compressed file");
            return m_check = found;
        }
        if (compressed->stopped())
            return m_check = Ended;
        qCWarning(zelmoExchange) << "compressed entry list refused:" << compressed->failure();
        m_refusal = compressedRefusal(*compressed);
        return m_check
            = compressed->fault() == XqzStream::DeclaresTooMuch || compressed->fault() == XqzStream::Implausible
            ? BeyondLimits
            : Damaged;
    }
    const Source source(m_file, false, ImportProgress::Checking);
    const Check found = look(source, stream);
    return m_check = source.stopped() ? Ended : found;
}

EntryXmlFile::Check EntryXmlFile::look(const Source &source, Stream *stream)
{
    // The sections' attribute marks are bits of one word.
    Q_ASSERT(m_sections.size() <= 32);
    m_found.assign(size_t(m_sections.size()), Found());
    m_oversized.clear();
    m_syntaxError.clear();
    m_refusal.clear();

    // The same parser as the passes', so both see the same prolog. No entry-list
    // format declares entities; expanding them is how small documents exhaust
    // memory, so a DTD that declares any is refused.
    Look look(source.device(), size_t(m_sections.size()));
    QXmlStreamReader &reader = look.reader;
    // A stopped device ends the document early; read from a device, the
    // parser would wait for the rest there, so an error ends the look.
    while (!reader.atEnd() && !reader.hasError()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            if (!reader.entityDeclarations().isEmpty() || reader.text().contains(QLatin1String("<!ENTITY"))) {
                qCWarning(zelmoExchange) << "entry list refused: the document type declares entities";
                return Refused;
            }
            break;
        case QXmlStreamReader::StartElement:
            if (lookAtStart(look, stream) != Checked)
                return BeyondLimits;
            break;
        case QXmlStreamReader::EndElement:
            closeFrame(look.frames, look.open--, look.ordinals - 1);
            if (stream)
                stream->end();
            break;
        case QXmlStreamReader::Characters:
            if (ListElement::keepsText(reader)) {
                ++look.frames[look.open].nodes;
                look.frames[look.open].characters += reader.text().size();
                if (stream)
                    stream->text(reader);
            }
            break;
        default:
            break;
        }
    }
    return lookEnded(look, source, stream);
}

EntryXmlFile::Check EntryXmlFile::lookAtStart(Look &look, Stream *stream)
{
    QXmlStreamReader &reader = look.reader;
    if (look.open >= size_t(MaxNesting)) {
        qCWarning(zelmoExchange) << "entry list refused: elements nested more than" << MaxNesting << "deep";
        m_refusal = translated("Die Elemente der Datei sind zu tief verschachtelt für eine Meldedatei "
                               "(höchstens %1 Ebenen).")
                        .arg(MaxNesting);
        return BeyondLimits;
    }
    const QStringRef tag = reader.qualifiedName();
    if (isOneOf(tag, m_entryTags) && ++look.entries > MaxEntries) {
        qCWarning(zelmoExchange) << "entry list refused: more than" << MaxEntries << "entries";
        m_refusal = translated("Die Datei hat zu viele Einträge für eine Meldedatei (höchstens %1 Starter "
                               "und Sportler).")
                        .arg(MaxEntries);
        return BeyondLimits;
    }
    const qint64 ordinal = look.ordinals++;
    const size_t sections = size_t(m_sections.size());
    Frame &parent = look.frames[look.open];
    for (size_t i = 0; i < sections; ++i) {
        if (parent.direct[i].ordinal < 0 && m_sections[int(i)].tag == tag)
            parent.direct[i] = { ordinal, -1, parent.ordinal, -1 };
    }
    if (stream)
        stream->start(reader, ordinal, look.open + 1, parent.ordinal);
    if (++look.open == look.frames.size())
        look.frames.emplace_back();
    Frame &frame = look.frames[look.open];
    frame.reset(ordinal, sections);
    frame.tag.truncate(0);
    frame.tag.append(tag);
    frame.line = reader.lineNumber();
    const QXmlStreamAttributes attributes = reader.attributes();
    frame.nodes = 1 + attributes.size();
    frame.characters = ListElement::attributeCharacters(reader);
    frame.carries = 0;
    for (size_t i = 0; i < sections; ++i) {
        const QString &by = m_sections[int(i)].withAttribute;
        if (!by.isEmpty() && attributes.hasAttribute(by))
            frame.carries |= 1u << i;
    }
    return Checked;
}

EntryXmlFile::Check EntryXmlFile::lookEnded(Look &look, const Source &source, Stream *stream)
{
    if (!source.tagRefusal().isEmpty()) {
        qCWarning(zelmoExchange) << "entry list refused: a tag beyond its bounds";
        m_refusal = source.tagRefusal();
        return BeyondLimits;
    }
    const QXmlStreamReader &reader = look.reader;
    const XqzStream *compressed = source.compressed();
    if (reader.hasError() && !source.stopped() && (!compressed || compressed->failure().isEmpty())) {
        // The parser's message may quote the file: it enters HTML escaped.
        m_syntaxError = QStringLiteral("XML-Syntax-Error %1 (line %2, column %3)")
                            .arg(reader.errorString().toHtmlEscaped())
                            .arg(reader.lineNumber())
                            .arg(reader.columnNumber());
        // A pass hands over the part the error cut, as far as it goes, and ends there.
        if (stream)
            stream->cut();
    }
    // What an error left open ends there, as a DOM parse leaves it.
    while (look.open > 0)
        closeFrame(look.frames, look.open--, look.ordinals - 1);
    for (size_t i = 0; i < m_found.size(); ++i) {
        const Frame &document = look.frames[0];
        Found found = document.direct[i].ordinal >= 0 ? document.direct[i] : document.deep[i];
        if (found.ordinal >= 0 && found.parent < 0)
            found.parentLast = look.ordinals - 1;
        m_found[i] = found;
    }
    if (stream)
        stream->confirm(m_found);
    if (const Oversized *part = oversizedPart()) {
        qCWarning(zelmoExchange) << "entry list refused: element" << part->tag << "in line" << part->line
                                 << "beyond the limits of a part read whole";
        m_refusal = partTooLarge(part->tag, part->line);
        return BeyondLimits;
    }
    return m_syntaxError.isEmpty() ? Checked : SyntaxError;
}

void EntryXmlFile::closeFrame(std::vector<Frame> &frames, size_t at, qint64 last)
{
    Frame &frame = frames[at];
    Frame &parent = frames[at - 1];
    for (size_t i = 0; i < frame.direct.size(); ++i) {
        // The look for a tag below the parent: its first child with the tag, else the first hit below a child.
        if (frame.direct[i].ordinal >= 0)
            frame.direct[i].parentLast = last;
        if (parent.direct[i].ordinal == frame.ordinal)
            parent.direct[i].last = last;
        const Found &hit = frame.direct[i].ordinal >= 0 ? frame.direct[i] : frame.deep[i];
        if (parent.deep[i].ordinal < 0 && hit.ordinal >= 0)
            parent.deep[i] = hit;
    }
    if (frame.nodes > PartLimits.nodes || frame.characters > PartLimits.characters)
        m_oversized.push_back({ frame.ordinal, parent.ordinal, frame.tag, frame.line, frame.carries });
    parent.nodes += frame.nodes;
    parent.characters += frame.characters;
}

const EntryXmlFile::Oversized *EntryXmlFile::oversizedPart() const
{
    const Oversized *first = nullptr;
    for (const Oversized &part : m_oversized) {
        for (int i = 0; i < m_sections.size(); ++i) {
            const Section &section = m_sections.at(i);
            const Found &found = m_found[size_t(i)];
            if (found.ordinal < 0)
                continue;
            const bool kind = (section.only.isEmpty() || section.only == part.tag)
                && (section.withAttribute.isEmpty() || (part.carries & (1u << i)) != 0);
            bool taken = false;
            switch (section.take) {
            case Take::Nothing:
                break;
            case Take::Itself:
                taken = part.ordinal == found.ordinal;
                break;
            case Take::Children:
                taken = part.parent == found.ordinal && kind;
                break;
            case Take::Siblings:
                taken = part.parent == found.parent
                    && (part.ordinal == found.ordinal || (part.ordinal > found.ordinal && kind));
                break;
            }
            if (taken && (!first || part.ordinal < first->ordinal))
                first = &part;
        }
    }
    return first;
}

qint64 EntryXmlFile::extentStart(int section) const
{
    return m_found[size_t(section)].ordinal;
}

qint64 EntryXmlFile::extentEnd(int section) const
{
    const Found &found = m_found[size_t(section)];
    return m_sections.at(section).take == Take::Siblings ? found.parentLast : found.last;
}

EntryXmlFile::Pass EntryXmlFile::pass(const QVector<int> &sections, const Taker &taker)
{
    if (!m_checked || (m_check != Checked && m_check != SyntaxError))
        return Pass::Done;
    QVector<int> together;
    qint64 end = -1;
    for (const int section : sections) {
        if (!has(section) || m_sections.at(section).take == Take::Nothing)
            continue;
        // A section before the last one's end, or inside it, needs a run of its own.
        if (!together.isEmpty() && extentStart(section) <= end) {
            const Pass ended = run(together, taker);
            if (ended != Pass::Done)
                return ended;
            together.clear();
        }
        together.append(section);
        end = extentEnd(section);
    }
    return together.isEmpty() ? Pass::Done : run(together, taker);
}

EntryXmlFile::Pass EntryXmlFile::run(const QVector<int> &sections, const Taker &taker)
{
    ImportProgress::nextPass();
    const Source source(m_file, m_inflated, ImportProgress::Reading);
    QXmlStreamReader reader(&source.device());
    reader.setNamespaceProcessing(false);
    // The ordinal of the next start tag, the elements open, and where the current section's parts stand:
    // the depth of its children or siblings once it began, else -1.
    qint64 started = 0;
    int depth = 0;
    int partDepth = -1;
    int at = 0;
    ListElement part;
    while (at < sections.size() && !reader.atEnd()) {
        const int section = sections.at(at);
        const Section &wanted = m_sections.at(section);
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Invalid)
            break;
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            // The end of the children's parent, or of the siblings' one.
            if (partDepth >= 0 && depth == partDepth - 2) {
                partDepth = -1;
                ++at;
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        bool take = false;
        if (partDepth < 0) {
            if (started == m_found[size_t(section)].ordinal) {
                take = wanted.take != Take::Children;
                partDepth = wanted.take == Take::Itself ? -1 : depth + (wanted.take == Take::Children ? 2 : 1);
            }
        } else {
            take = depth + 1 == partDepth && (wanted.only.isEmpty() || wanted.only == reader.qualifiedName())
                && (wanted.withAttribute.isEmpty() || reader.attributes().hasAttribute(wanted.withAttribute));
        }
        if (!take) {
            ++started;
            ++depth;
            continue;
        }
        const ListElement::Taken taken = part.read(reader, PartLimits, started);
        if (taken == ListElement::TooLarge) {
            qCWarning(zelmoExchange) << "entry list: element" << part.tag() << "in line" << part.line()
                                     << "beyond the limits of a part read whole";
            m_refusal = partTooLarge(part.tag(), part.line());
            return Pass::PartTooLarge;
        }
        // A part the program's end or a tag's bound cut is no part.
        if (taken == ListElement::Cut && (source.stopped() || !source.tagRefusal().isEmpty()))
            break;
        if (!taker(section, part))
            return Pass::Stopped;
        // The stream's error ends the list there.
        if (taken == ListElement::Cut)
            break;
        if (wanted.take == Take::Itself)
            ++at;
    }
    if (!source.tagRefusal().isEmpty()) {
        m_refusal = source.tagRefusal();
        return Pass::PartTooLarge;
    }
    return source.stopped() ? Pass::Ended : Pass::Done;
}

bool EntryXmlFile::readable(int root, const QString &title, const QString &wrongFormat, QString &reason)
{
    if (m_looked)
        return m_readable;
    m_looked = true;
    switch (check()) {
    case NotOpened:
        reason = translated("file couldn't be opened");
        return false;
    case TooLarge:
        reason
            = translated("Die Datei ist zu groß für eine Meldedatei (höchstens %1 MiB).").arg(MaxEntryListBytes >> 20);
        return false;
    case Refused:
        reason = translated("Die Datei deklariert Entitäten in ihrer Dokumenttyp-Deklaration; Meldedateien mit "
                            "Entitäten werden nicht angenommen.");
        return false;
    case BeyondLimits:
    case Damaged:
        reason = m_refusal;
        return false;
    case Ended:
        // Part of a list is no list: nothing of it is read.
        reason = translated("Das Programm wird beendet.");
        return false;
    case SyntaxError:
        reason = m_syntaxError;
        showSyntaxWarning(title, reason);
        break;
    case Checked:
        break;
    }
    if (!has(root)) {
        reason = wrongFormat;
        return false;
    }
    return m_readable = true;
}

bool EntryXmlFile::read(const QVector<int> &sections, const Taker &taker, QString &reason)
{
    switch (pass(sections, taker)) {
    case Pass::Done:
        return true;
    case Pass::PartTooLarge:
        reason = m_refusal;
        return false;
    case Pass::Stopped:
    case Pass::Ended:
        break;
    }
    return false;
}

bool EntryXmlFile::readOnePart(int section, const std::function<bool(const ListElement &)> &read, QString &reason)
{
    bool answer = false;
    this->read(
        { section },
        [&](int, const ListElement &part) {
            answer = read(part);
            return true;
        },
        reason);
    return answer;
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
