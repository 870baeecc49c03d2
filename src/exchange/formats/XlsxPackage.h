#ifndef XLSXPACKAGE_H
#define XLSXPACKAGE_H

#include "SpreadsheetBook.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

class QIODevice;
class QXmlStreamReader;
class ZipArchive;

/** One relationship of a package part: where it points and what it is. */
struct XlsxRelationship
{
    QString type;
    /** The target part's name in the package, resolved against the source part. */
    QString part;
    /** The target lies outside the package (external mode or a path above its root). */
    bool outside = false;
};

/**
 * The parts of an XLSX (Office Open XML) zip package, read into memory one by
 * one against the limits (by default at most 10,000 entries, 32 MiB for one
 * part and 64 MiB for all parts read), whatever sizes the zip declares. Part
 * names are looked up without letter case, as the package format compares them.
 */
class XlsxPackage
{
public:
    explicit XlsxPackage(const SpreadsheetLimits &limits = SpreadsheetLimits());
    ~XlsxPackage();
    XlsxPackage(const XlsxPackage &) = delete;
    XlsxPackage &operator=(const XlsxPackage &) = delete;

    /** Opens the zip in the device (which must outlive the package) and lists its entries. */
    bool open(QIODevice *device);
    bool contains(const QString &part) const;
    /** Reads a whole part; false for a missing part or one beyond the limits. */
    bool read(const QString &part, QByteArray &bytes);
    /** The relationships of a part (from its ".rels" part) by ID; false when that part is broken. */
    bool relationships(const QString &part, QHash<QString, XlsxRelationship> &result);

    /** Resolves a relationship target (relative to the source part, or absolute) to a part name. */
    static QString resolve(const QString &sourcePart, const QString &target, bool &outside);

    QString errorText() const { return m_error; }
    /**
     * Whether the last failure was a limit, not the package's form: what the
     * limit allows as the user is told it ("höchstens 10000 Einträge"); empty
     * otherwise.
     */
    QString tooLarge() const { return m_tooLarge; }

private:
    bool fail(const QString &reason);
    bool failTooLarge(const QString &reason, const QString &told);

    const SpreadsheetLimits m_limits;
    std::unique_ptr<ZipArchive> m_zip;
    QHash<QString, QString> m_names; // lower-case name to name in the zip
    qint64 m_readTotal = 0;
    QString m_error;
    QString m_tooLarge;
};

/**
 * Reads the next token of a package part's XML. Answers false at the end or on
 * an error; a document type declaration is an error, so no entity is ever
 * declared or expanded. A part read through XmlTagBound that a tag's bound
 * ended has that refusal as its error.
 */
bool readXlsxToken(QXmlStreamReader &xml);

#endif
