// tst_resourcescript.cpp: the Windows resource script, compiled by the MinGW resource compiler and read back.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

// Compiles the Windows resource script with the MinGW resource compiler and checks the result by
// reading the binary formats directly. main ends early when the compiler is missing; otherwise
// initTestCase compiles to a .res file, readResources splits it into records, and readVersionNode
// turns the version record into a tree. The later tests look up records with find and nodes with
// child and only read this shared result, except windowsObject, which compiles again to a COFF
// object.
constexpr quint16 kTypeIcon = 3;
constexpr quint16 kTypeGroupIcon = 14;
constexpr quint16 kTypeVersion = 16;

// Low byte first; the casts to quint8 stop a byte of 0x80 or more from extending its sign. The
// caller must make sure that both bytes exist.
quint32 read16(const QByteArray& bytes, qsizetype offset)
{
    return quint32(quint8(bytes[offset])) | quint32(quint8(bytes[offset + 1])) << 8;
}

quint32 read32(const QByteArray& bytes, qsizetype offset) { return read16(bytes, offset) | read16(bytes, offset + 2) << 16; }

qsizetype alignedTo4(qsizetype offset) { return (offset + 3) & ~qsizetype(3); }

// A UTF-16 string ending in a zero word; the offset moves past it.
QString readText(const QByteArray& bytes, qsizetype& offset)
{
    QString text;
    while (offset + 1 < bytes.size()) {
        const quint32 unit = read16(bytes, offset);
        offset += 2;
        if (unit == 0)
            break;
        text.append(QChar(char16_t(unit)));
    }
    return text;
}

struct Resource {
    // Zero when the record's type is given as text instead of a number; name follows the same
    // rule.
    quint16 type;
    quint16 name;
    quint16 language;
    QByteArray data;
};

// A .res file is a run of records, each a header naming type, name and language, then
// its data, each aligned to four bytes. Only numbered types and names occur here.
QList<Resource> readResources(const QByteArray& file)
{
    QList<Resource> resources;
    qsizetype offset = 0;
    // 32 bytes is the size of a header whose type and name are both numbers: two sizes (8), type
    // (4), name (4) and 16 bytes of fixed fields.
    while (offset + 32 <= file.size()) {
        const quint32 dataSize = read32(file, offset);
        const quint32 headerSize = read32(file, offset + 4);
        Resource resource{};
        qsizetype field = offset + 8;
        const bool numberedType = read16(file, field) == 0xFFFF;
        resource.type = numberedType ? quint16(read16(file, field + 2)) : 0;
        field += 4;
        resource.name = read16(file, field) == 0xFFFF ? quint16(read16(file, field + 2)) : 0;
        // With a numbered type and name the fixed fields start 16 bytes into the record, which
        // puts the language, 6 bytes further on, at 22.
        field = alignedTo4(field + 4);
        resource.language = quint16(read16(file, field + 6));
        resource.data = file.mid(offset + headerSize, dataSize);
        // The file opens with an empty record that only marks it as a 32-bit .res file.
        if (dataSize != 0 || resource.type != 0)
            resources.append(resource);
        // The sizes leave out the padding: from offset 32, a 32-byte header and 5 bytes of data
        // end at 69, so the next record starts at 72.
        offset = alignedTo4(offset + headerSize + dataSize);
    }
    return resources;
}

// One node of a version block: a key, a value and its children.
struct VersionNode {
    QString key;
    bool isText = false;
    QByteArray value;
    QString text;
    QList<VersionNode> children;

    // Looks at direct children only and returns the first exact match, or null. The pointer leads
    // into children, so it holds only while that list is unchanged.
    const VersionNode* child(const QString& childKey) const
    {
        for (const VersionNode& node : children)
            if (node.key == childKey)
                return &node;
        return nullptr;
    }
};

// Reads the node at start and, by calling itself, the nodes inside it. Offsets count from the
// beginning of the whole block, because the alignment does too. For VS_VERSION_INFO the key takes
// 32 bytes after 6 bytes of header fields and ends at 38; the value starts at 40, and its 52 bytes
// put the first child at 92.
VersionNode readVersionNode(const QByteArray& bytes, qsizetype start)
{
    VersionNode node;
    const qsizetype end = start + read16(bytes, start);
    const quint32 valueLength = read16(bytes, start + 2);
    node.isText = read16(bytes, start + 4) == 1;
    qsizetype offset = start + 6;
    node.key = readText(bytes, offset);
    offset = alignedTo4(offset);
    if (node.isText) {
        // A separate offset, since readText moves the one it is given past the zero it finds,
        // while the declared length decides where the children start.
        qsizetype textOffset = offset;
        node.text = readText(bytes, textOffset);
        offset += valueLength * 2; // a text value's length counts characters, its zero included
    } else {
        node.value = bytes.mid(offset, valueLength);
        offset += valueLength;
    }
    offset = alignedTo4(offset);
    while (offset < end) {
        const qsizetype length = read16(bytes, offset);
        // A child of length zero would not move the offset on, so the loop would never end.
        if (length == 0)
            break;
        node.children.append(readVersionNode(bytes, offset));
        offset = alignedTo4(offset + length);
    }
    return node;
}

} // namespace

class TestResourceScript : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void resources();
    void fixedInfo_data();
    void fixedInfo();
    void stringTable_data();
    void stringTable();
    void translation();
    void programIcon();
    void windowsObject();

private:
    QByteArray compile(const QString& format, const QString& output);
    const Resource* find(quint16 type, quint16 name) const;

    QTemporaryDir m_folder;
    QList<Resource> m_resources;
    VersionNode m_version;
};

// Returns the output file's bytes, or an empty array if the compiler cannot start, takes over a
// minute, reports an error or leaves no readable file. A relative output name is resolved against
// the working directory, the same folder it is read back from.
QByteArray TestResourceScript::compile(const QString& format, const QString& output)
{
    // Run from an empty folder: the script must need nothing beside itself.
    QProcess windres;
    windres.setWorkingDirectory(m_folder.path());
    // -E stops after preprocessing, -xc makes the preprocessor take the script as C whatever its
    // extension, and RC_INVOKED is the macro by which Windows headers hide declarations a resource
    // compiler cannot read.
    windres.start(QStringLiteral(TARNWHEEL_WINDRES),
                  {QStringLiteral("--preprocessor=" TARNWHEEL_PREPROCESSOR), QStringLiteral("--preprocessor-arg=-E"),
                   QStringLiteral("--preprocessor-arg=-xc"), QStringLiteral("--preprocessor-arg=-DRC_INVOKED"),
                   QStringLiteral("-i"), QStringLiteral(TARNWHEEL_RESOURCE_SCRIPT), QStringLiteral("-O"), format,
                   QStringLiteral("-o"), output});
    if (!windres.waitForFinished(60000) || windres.exitCode() != 0) {
        qWarning().noquote() << windres.readAllStandardError();
        return {};
    }
    QFile file(m_folder.filePath(output));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const Resource* TestResourceScript::find(quint16 type, quint16 name) const
{
    for (const Resource& resource : m_resources)
        if (resource.type == type && resource.name == name)
            return &resource;
    return nullptr;
}

void TestResourceScript::initTestCase()
{
    QVERIFY(m_folder.isValid());
    const QByteArray res = compile(QStringLiteral("res"), QStringLiteral("tarnwheel.res"));
    QVERIFY2(!res.isEmpty(), "the resource script does not compile");
    // Must be filled before find can return anything. If a check in this slot fails, Qt Test does
    // not run the other tests, so they can rely on both members.
    m_resources = readResources(res);
    const Resource* version = find(kTypeVersion, 1);
    QVERIFY(version);
    m_version = readVersionNode(version->data, 0);
}

void TestResourceScript::resources()
{
    // The version block, the icon group and its one image, all language-neutral.
    QCOMPARE(m_resources.size(), 3);
    // Together with the count of three, these lookups rule out any further record.
    QVERIFY(find(kTypeVersion, 1));
    QVERIFY(find(kTypeGroupIcon, 1));
    QVERIFY(find(kTypeIcon, 30001));
    for (const Resource& resource : m_resources)
        QCOMPARE(resource.language, quint16(0));
}

void TestResourceScript::fixedInfo_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("signature") << 0 << quint32(0xFEEF04BD);
    // The high word is the major number and the low word the minor one: 1 << 16 | 0 is 0x00010000.
    QTest::newRow("file version 1.0") << 8 << quint32(0x00010000);
    QTest::newRow("file version .0.0") << 12 << quint32(0);
    QTest::newRow("product version 1.0") << 16 << quint32(0x00010000);
    QTest::newRow("product version .0.0") << 20 << quint32(0);
    QTest::newRow("flags mask") << 24 << quint32(0);
    QTest::newRow("flags") << 28 << quint32(0);
    QTest::newRow("32-bit Windows") << 32 << quint32(4);
    QTest::newRow("an application") << 36 << quint32(1);
    QTest::newRow("subtype") << 40 << quint32(0);
    QTest::newRow("date") << 44 << quint32(0);
    QTest::newRow("date, low part") << 48 << quint32(0);
}

void TestResourceScript::fixedInfo()
{
    QFETCH(int, offset);
    QFETCH(quint32, expected);
    QCOMPARE(m_version.key, QStringLiteral("VS_VERSION_INFO"));
    QCOMPARE(m_version.value.size(), 52);
    QCOMPARE(read32(m_version.value, offset), expected);
}

void TestResourceScript::stringTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // empty: any name will do, but there must be one
    QTest::newRow("CompanyName") << 0 << QStringLiteral("CompanyName") << QString();
    QTest::newRow("ProductName") << 1 << QStringLiteral("ProductName") << QStringLiteral("Tarnwheel");
    QTest::newRow("FileVersion") << 2 << QStringLiteral("FileVersion") << QStringLiteral("1.00");
    QTest::newRow("ProductVersion") << 3 << QStringLiteral("ProductVersion") << QStringLiteral("1.00");
    QTest::newRow("InternalName") << 4 << QStringLiteral("InternalName") << QStringLiteral("Tarnwheel");
    QTest::newRow("OriginalFilename") << 5 << QStringLiteral("OriginalFilename") << QStringLiteral("Tarnwheel.exe");
}

void TestResourceScript::stringTable()
{
    QFETCH(int, index);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const VersionNode* strings = m_version.child(QStringLiteral("StringFileInfo"));
    QVERIFY(strings);
    QCOMPARE(strings->children.size(), 1);
    const VersionNode& table = strings->children.first();
    // The key is language and code page in hexadecimal: 0409, and 04B0, which is 1200, the same
    // pair that translation() expects.
    QCOMPARE(table.key, QStringLiteral("040904B0"));
    QCOMPARE(table.children.size(), 6);
    // The rows fix the order of the entries as well as their text, and the count of six keeps
    // index in range.
    const VersionNode& entry = table.children[index];
    QCOMPARE(entry.key, key);
    QVERIFY(entry.isText);
    if (value.isEmpty())
        QVERIFY(!entry.text.trimmed().isEmpty());
    else
        QCOMPARE(entry.text, value);
}

void TestResourceScript::translation()
{
    const VersionNode* variables = m_version.child(QStringLiteral("VarFileInfo"));
    QVERIFY(variables);
    const VersionNode* translation = variables->child(QStringLiteral("Translation"));
    QVERIFY(translation);
    QCOMPARE(translation->value.size(), 4);
    QCOMPARE(read16(translation->value, 0), 0x0409u); // US English
    QCOMPARE(read16(translation->value, 2), 1200u);   // Unicode
}

void TestResourceScript::programIcon()
{
    // The executable's icon is the board's first icon frame, its image numbered 30001.
    QFile iconFile(QStringLiteral(":/pictures/icon0.ico"));
    QVERIFY(iconFile.open(QIODevice::ReadOnly));
    const QByteArray icon = iconFile.readAll();
    const Resource* image = find(kTypeIcon, 30001);
    QVERIFY(image);
    // An icon file with one image has a 6-byte header and a 16-byte entry, so the image starts at
    // 22. Its 744 bytes are a 40-byte header, 16 colours of 4 bytes, 512 bytes for 32 x 32 pixels
    // at 4 bits each, and a 128-byte mask.
    QCOMPARE(image->data, icon.mid(22));
    QCOMPARE(image->data.size(), 744);

    const Resource* group = find(kTypeGroupIcon, 1);
    QVERIFY(group);
    const QByteArray& entry = group->data;
    // A 6-byte header and one 14-byte entry, 2 bytes shorter than in an icon file because it ends
    // in the image's 16-bit resource number instead of a 32-bit file offset.
    QCOMPARE(entry.size(), 20);
    QCOMPARE(read16(entry, 0), 0u);
    QCOMPARE(read16(entry, 2), 1u);  // icons
    QCOMPARE(read16(entry, 4), 1u);  // one image
    QCOMPARE(quint8(entry[6]), quint8(32));
    QCOMPARE(quint8(entry[7]), quint8(32));
    QCOMPARE(quint8(entry[8]), quint8(16));
    QCOMPARE(read16(entry, 10), 1u); // planes
    QCOMPARE(read16(entry, 12), 4u); // bits a pixel
    QCOMPARE(read32(entry, 14), 744u);
    QCOMPARE(read16(entry, 18), 30001u);
}

void TestResourceScript::windowsObject()
{
    // A Windows build links the script as a COFF object for x86-64.
    const QByteArray object = compile(QStringLiteral("coff"), QStringLiteral("tarnwheel.o"));
    // A COFF file header alone takes 20 bytes, so a real object is longer; the check also stops
    // the read below when compile returned nothing.
    QVERIFY2(object.size() > 20, "the resource script does not compile to an object");
    QCOMPARE(read16(object, 0), 0x8664u);
}

int main(int argc, char** argv)
{
    // Checked before any test runs, so a machine without the compiler reports a skip and not a
    // failure; 77 is the customary exit status for a skipped test.
    if (!QFileInfo(QStringLiteral(TARNWHEEL_WINDRES)).isExecutable()) {
        std::puts("SKIP: the MinGW resource compiler x86_64-w64-mingw32-windres is not installed");
        return 77;
    }
    QCoreApplication application(argc, argv);
    TestResourceScript test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_resourcescript.moc"
