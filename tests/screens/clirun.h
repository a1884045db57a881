#pragma once

// orvane2-cli as the screen tests run it to make a company the way a user would: the settings
// folder `base`, `input` on standard input; the test stops with the command's message when it
// fails.

#include <QByteArray>
#include <QLatin1Char>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtGlobal>

inline QByteArray cli(const QString &base, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(QStringLiteral(ORV_BIN_DIR "/orvane2-cli"), QStringList{QStringLiteral("--base"), base} + args);
    if (!p.waitForStarted())
        qFatal("orvane2-cli did not start");
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (p.exitCode() != 0)
        qFatal("orvane2-cli %s: %s", qPrintable(args.join(QLatin1Char(' '))),
               p.readAllStandardError().constData());
    return p.readAllStandardOutput();
}
