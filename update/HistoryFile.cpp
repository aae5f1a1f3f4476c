// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/HistoryFile.h"

#include "core/UserFile.h"
#include "core/XmlWriteBack.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QStringEncoder>

namespace {

// A file whose root element has another name is refused, and a new file is given this root.
constexpr char Root[] = "History_Vardo_VX1";
constexpr char Encoding[] = "windows-1251";

QString Text(const char* source) {
    // The texts are looked up under the TForm7 context, so they are translated together with that
    // window's own texts.
    return QCoreApplication::translate("TForm7", source);
}

} // namespace

std::optional<QString> WriteHistoryEntry(const QString& path, uint32_t version, const QString& text) {
    QStringEncoder encoder(Encoding);
    // The encoding is checked before the file is opened, so an unusable encoding never leaves a
    // half-done write.
    if (!encoder.isValid())
        return Text(QT_TRANSLATE_NOOP("TForm7", "Кодировка windows-1251 недоступна."));

    QDomDocument doc;
    QFile existing(path);
    // A missing file is no error: the empty document gets a new root below.
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            return Text(QT_TRANSLATE_NOOP("TForm7", "Не удалось прочитать файл %1.")).arg(path);
        QString message;
        // A file that does not parse is returned as an error and not overwritten, so a damaged
        // list is never replaced by one holding only the new entry.
        if (!doc.setContent(existing.readAll(), &message))
            return Text(QT_TRANSLATE_NOOP("TForm7", "Файл %1 повреждён и оставлен как есть: %2")).arg(path, message);
        if (doc.documentElement().tagName() != QLatin1String(Root))
            return Text(QT_TRANSLATE_NOOP("TForm7", "Файл %1 не является списком изменений и оставлен как есть.")).arg(path);
    }
    // The declaration is written by hand below: the document's own writer knows only Unicode encodings.
    for (QDomNode node = doc.firstChild(); !node.isNull();) {
        // The next sibling is taken before the node is removed, because a detached node has no
        // siblings and the loop would stop at it.
        const QDomNode next = node.nextSibling();
        if (node.isProcessingInstruction() && node.nodeName() == QLatin1String("xml"))
            doc.removeChild(node);
        node = next;
    }
    QDomElement root = doc.documentElement();
    if (root.isNull()) {
        root = doc.createElement(QLatin1String(Root));
        doc.appendChild(root);
    }
    const QString name = QStringLiteral("Ver_%1").arg(version);
    QDomElement entry = doc.createElement(name);
    entry.appendChild(doc.createTextNode(text));
    // Only the first element of that name is replaced, and in place, so the order of versions in
    // the file is kept; an entry for a new version goes to the end.
    const QDomElement old = root.firstChildElement(name);
    if (old.isNull())
        root.appendChild(entry);
    else
        root.replaceChild(entry, old);

    DropUnreadableInstructions(doc);
    // The hand-written declaration names windows-1251, matching the bytes that the encoder
    // produces for the whole text.
    const QByteArray bytes = encoder.encode(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\" standalone=\"yes\"?>\n").arg(QLatin1String(Encoding)) +
        doc.toString(2));
    // A character that windows-1251 cannot hold sets the encoder's error, and nothing is written.
    if (encoder.hasError())
        return Text(QT_TRANSLATE_NOOP("TForm7", "Текст содержит знаки, которых нет в кодировке windows-1251."));
    // What is written must read back with the new entry; otherwise the file stays as it was.
    QDomDocument check;
    // The check parses the encoded bytes and compares the entry's text with what was asked for, so
    // a file that would not read back as this entry is never written.
    if (!check.setContent(bytes) || check.documentElement().firstChildElement(name).text() != text)
        return Text(QT_TRANSLATE_NOOP("TForm7", "Файл %1 не был бы прочитан после записи и оставлен как есть.")).arg(path);
    QString error;
    // Only at this point is the file touched; any failure before it leaves the old file as it was.
    if (!WriteUserFile(path, bytes, &error))
        return Text(QT_TRANSLATE_NOOP("TForm7", "Не удалось записать файл %1: %2")).arg(path, error);
    return std::nullopt;
}
