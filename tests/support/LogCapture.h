#ifndef LOGCAPTURE_H
#define LOGCAPTURE_H

#include <QString>
#include <QStringList>
#include <QtGlobal>

/** The messages logged while it lives, handed on to the handler before it. */
class LogCapture
{
public:
    LogCapture()
    {
        s_lines = &lines;
        s_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(s_previous);
        s_lines = nullptr;
    }
    Q_DISABLE_COPY(LogCapture)

    /** How many of the lines contain the text. */
    int count(const QString &part) const
    {
        int found = 0;
        for (const QString &line : lines)
            found += line.contains(part) ? 1 : 0;
        return found;
    }

    QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_lines)
            s_lines->append(message);
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList *s_lines = nullptr;
};

#endif
