// A test's files read and written whole, for the sheet window's tests.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The file's bytes; "(unreadable)" for a file that cannot be read, so a comparison says why.
inline QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Whether the file now holds exactly bytes.
inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
