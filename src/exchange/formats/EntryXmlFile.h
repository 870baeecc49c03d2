#ifndef ENTRYXMLFILE_H
#define ENTRYXMLFILE_H

#include "exchange/formats/ListElement.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

/**
 * An XML entry list from elsewhere, read as a stream: nothing holds the
 * whole of it. It is looked through once (check): refused when its document
 * type declares entities, when it nests absurdly deep, holds more entries
 * than any entry list or when a part a reader takes whole is beyond what one
 * may hold; never loading an external DTD. The same look finds the parts
 * the reader names (its sections) by the readers' lookup rule, as if the
 * list were one tree below the document: the first direct child with the
 * tag, else the first hit below each child in turn. Each read of the reader
 * is then a pass over the file (pass) that takes the parts it asks for
 * whole (ListElement), one at a time, and hands each to the reader.
 *
 * A syntax error is no refusal: the list is read up to it, and the parts it
 * cuts are taken as far as they go, as a DOM parse would have built them.
 * A compressed list (XqzStream) is uncompressed as it is read and refused
 * for what is wrong with its stream; bytes that do not begin as one are read
 * as they are and fail as a syntax error. Every tag is bounded before the
 * parser sees it (XmlTagBound).
 */
class EntryXmlFile
{
public:
    /** What a reader takes of a section it looks up. */
    enum class Take {
        /** Nothing: the reader only asks whether the list has it. */
        Nothing,
        /** The element, whole. */
        Itself,
        /** Each element directly below it, whole, one at a time. */
        Children,
        /** The element and each element after it below the same parent, whole, one at a time. */
        Siblings,
    };

    /** A part of the list a reader looks up anywhere below the document. */
    struct Section
    {
        QString tag;
        Take take;
        /** For Children and Siblings: only the elements of this tag are taken; empty for all. */
        QString only;
        /** For Children and Siblings: only the elements with this attribute are taken; empty for all. */
        QString withAttribute = QString();
    };

    /** What the look through the list found. */
    enum Check {
        /** Well-formed and within the limits. */
        Checked,
        /** Within the limits up to a syntax error (syntaxError); what comes before it is read. */
        SyntaxError,
        NotOpened,
        /** More bytes than an entry list may have (MaxEntryListBytes, plain or uncompressed). */
        TooLarge,
        /** Its document type declares entities. */
        Refused,
        /**
         * Beyond a limit of what reading it costs (refusal): nesting, entries, a part taken whole, one tag, a
         * compressed list's declared size.
         */
        BeyondLimits,
        /** A compressed list whose stream is damaged: it ends early, holds more than it says (refusal). */
        Damaged,
        /** The program is ending from outside, and the look stopped at its next piece. */
        Ended,
    };

    /** How a pass ended. */
    enum class Pass {
        /** Every part it was asked for was handed over. */
        Done,
        /** The reader said no more. */
        Stopped,
        /** The program is ending from outside: the pass stopped at its next piece, with part of the list read. */
        Ended,
        /** A part beyond the limits of one taken whole (the file changed since it was looked through). */
        PartTooLarge,
    };

    /** Takes one part of a section; false stops the pass. */
    using Taker = std::function<bool(int section, const ListElement &part)>;

    /**
     * Opens the file (a compressed list when compressed is set) to read the
     * sections named, and counts the elements of entryTags as the list's
     * entries. Nothing is read yet.
     */
    EntryXmlFile(const QString &fileName, bool compressed, QVector<Section> sections, QStringList entryTags);
    ~EntryXmlFile();
    EntryXmlFile(const EntryXmlFile &) = delete;
    EntryXmlFile &operator=(const EntryXmlFile &) = delete;

    bool isOpen() const { return m_file.isOpen(); }

    /** Looks the list through on the first call; later calls tell what that look found. */
    Check check();
    /**
     * Looks the list through as check does, and hands over on the way the
     * parts of the sections (each taken itself or by its children) that are
     * surely theirs, in the list's order, so that a reader may take the list
     * in this one pass. exact tells whether what it handed over is what the
     * passes of those sections would hand over: every part, whole or as far as
     * a syntax error let it go, and the taker never said no. It is not when a
     * section's element stands deeper than below the document's root, when a
     * part is larger than one taken on the way or when the list may not be
     * read (see Check). Again, the look knows the places the look before it
     * found and takes each section there, however deep, and each part as a
     * pass takes it, one inside another as well: what it hands over is what
     * the passes would, as long as the list has not changed since.
     */
    Check stream(const QVector<int> &sections, const Taker &taker, bool again, bool &exact);
    /** "XML-Syntax-Error <message> (line <n>, column <n>)", the parser's message HTML-escaped; empty without one. */
    QString syntaxError() const { return m_syntaxError; }
    /** The German reason of a list refused for a limit (BeyondLimits), naming the limit, or as damaged (Damaged). */
    QString refusal() const { return m_refusal; }
    /** Whether the list has the section (after check). */
    bool has(int section) const;

    /**
     * Reads the list for the sections, in the order given, handing each part
     * they take to the taker. Sections that follow one another in the list
     * share one run through it; a run ends once its last part is handed over.
     */
    Pass pass(const QVector<int> &sections, const Taker &taker);

    /**
     * Whether a reader may read the list, whose document must have the root
     * section: the first call looks the list through and, when it may not,
     * puts the reason in German into reason (the file not opened or too large,
     * a limit, a damaged compressed list, declared entities, wrongFormat for
     * no root, the program's end). A syntax error is shown once, in a box titled title, its text put
     * into reason, and the list is read up to it. Later calls answer the same
     * and leave reason as it is.
     */
    bool readable(int root, const QString &title, const QString &wrongFormat, QString &reason);
    /**
     * A pass that hands over all parts of the sections: false when the taker
     * or the program's end stopped it, or with the reason of a part beyond
     * the limits in reason.
     */
    bool read(const QVector<int> &sections, const Taker &taker, QString &reason);
    /**
     * What reading the part of a section taken as itself tells: read's answer
     * for it, false when the list has no such part; a part beyond the limits
     * leaves its reason in reason.
     */
    bool readOnePart(int section, const std::function<bool(const ListElement &part)> &read, QString &reason);

    /**
     * The information box of a syntax error, titled with the reader's name:
     * the warning that the list may still have been read, around the error
     * text.
     */
    static void showSyntaxWarning(const QString &title, const QString &syntaxError);

private:
    struct Found
    {
        qint64 ordinal = -1;
        qint64 last = -1;
        qint64 parent = -1;
        qint64 parentLast = -1;
    };
    struct Frame;
    struct Look;
    class Stream;
    struct Oversized
    {
        qint64 ordinal;
        qint64 parent;
        QString tag;
        qint64 line;
        /** Per section, whether it carries the attribute the section takes its parts by. */
        quint32 carries;
    };
    class Source;

    /** The look through the list, its parts handed to the stream when there is one. */
    Check inspect(Stream *stream);
    /** One look through the list as the source gives it. */
    Check look(const Source &source, Stream *stream);
    /** The start tag the look stands on; BeyondLimits when it nests too deep or is an entry too many. */
    Check lookAtStart(Look &look, Stream *stream);
    /** What the look found once the list ended or broke off. */
    Check lookEnded(Look &look, const Source &source, Stream *stream);
    /** The element of frame at ends; last is the ordinal of the last element below it. */
    void closeFrame(std::vector<Frame> &frames, size_t at, qint64 last);
    /** The first part a section takes that is beyond the limits of one taken whole, or null. */
    const Oversized *oversizedPart() const;
    /** The first and last ordinal of the elements a section's take goes through. */
    qint64 extentStart(int section) const;
    qint64 extentEnd(int section) const;
    Pass run(const QVector<int> &sections, const Taker &taker);

    QFile m_file;
    /** Whether the list is named a compressed one. */
    const bool m_compressed;
    /** Whether the last look found it compressed: the passes read it as the look did. */
    bool m_inflated = false;
    const QVector<Section> m_sections;
    const QStringList m_entryTags;
    bool m_checked = false;
    Check m_check = NotOpened;
    bool m_looked = false;
    bool m_readable = false;
    QString m_syntaxError;
    QString m_refusal;
    std::vector<Found> m_found;
    std::vector<Oversized> m_oversized;
};

#endif
