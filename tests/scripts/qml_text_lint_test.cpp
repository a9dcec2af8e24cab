/*
 * Runs the Perl script lint-qml-text.pl on small QML samples and checks its verdict and the line
 * it reports. Each sample is the body of an Item: lint() puts it under a fixed header in a
 * temporary file, runs perl on that file and hands back the exit code with the error output. One
 * parameterised test compares this with what the table expects. Refused forms stand beside
 * accepted ones, so both a missed fault and a false alarm fail a case. The perl program must be on
 * the search path.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One sample and its expected verdict. The name becomes the suffix of the test's name, so it has
// to be unique in the table and made of letters, digits or underscores.
struct LintCase {
    const char *name;
    const char *qml; ///< the body of an Item
    bool passes;
    // Zero leaves the line unchecked, which suits the samples that pass.
    int line = 0; ///< the line reported, counted in the body (1 is its first line)
};

// What the lint says of one file: its exit code and what it printed.
struct LintResult {
    int exitCode = -1;
    QString output;
};

// Blocks until perl ends or the default time limit of waitForFinished() runs out. The directory
// and the sample in it are deleted on return, so all that a test needs must be in the result.
LintResult lint(const QString &body) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Sample.qml"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick\nimport QtQuick.Controls\nItem {\n" + body.toUtf8() + "\n}\n");
    // Closing flushes the buffered text; perl reads the file from disk and could otherwise find it
    // short.
    file.close();
    QProcess perl;
    perl.start(QStringLiteral("perl"), {QStringLiteral(ZVR_SOURCE_DIR "/scripts/lint-qml-text.pl"), path});
    perl.waitForFinished();
    // Findings are read from standard error; what the script prints on standard output is not
    // kept.
    return {perl.exitCode(), QString::fromUtf8(perl.readAllStandardError())};
}

class QmlTextLint : public testing::TestWithParam<LintCase> {};

TEST_P(QmlTextLint, Judges) {
    const LintCase &c = GetParam();
    const LintResult result = lint(QString::fromUtf8(c.qml));
    EXPECT_EQ(result.exitCode == 0, c.passes) << result.output.toStdString();
    if (!c.passes && c.line > 0) {
        // Three lines of header stand before the body.
        EXPECT_TRUE(result.output.contains(QStringLiteral("Sample.qml:%1:").arg(c.line + 3)))
            << result.output.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QmlTextLint,
    testing::Values(
        LintCase{"LabelWithoutFormat", "Label {\n    text: member.name\n}", false, 1},
        LintCase{"TextWithoutFormat", "Column {\n    Text { text: \"Salut\" }\n}", false, 2},
        LintCase{"PlainLabel", "Label {\n    text: member.name\n    textFormat: Text.PlainText\n}", true},
        LintCase{"OneLinePlainText", "Text { text: member.name; textFormat: Text.PlainText }", true},
        LintCase{"LabelAsAPropertyValue",
                 "Button {\n    text: \"Envoyer\"\n    contentItem: Label {\n        text: \"x\"\n    }\n}",
                 false, 3},
        LintCase{"InlineComponent", "component Name: Label {\n    font.bold: true\n}", false, 1},
        LintCase{"CommentsAndStringsCountForNothing",
                 "// Label { text: x }\n/* Text {\n} */\nproperty string s: \"Label { \"\nfunction f() { "
                 "return { a: 1 } }",
                 true},
        LintCase{"ButtonWithSiteText", "Button {\n    text: server.name\n}", false, 2},
        LintCase{"ButtonWithALiteral", "Button { text: \"Rejoindre\" }", true},
        LintCase{"ButtonWithATranslatedLiteral", "ToolButton { text: qsTr(\"Rejoindre\") }", true},
        LintCase{
            "ButtonWithItsOwnLabel",
            "Button {\n    id: b\n    text: server.name\n    contentItem: Label {\n        text: b.text\n"
            "        textFormat: Text.PlainText\n    }\n}",
            true},
        LintCase{"ButtonWithOwnWording", "Button {\n    text: state.laterLabel // own text\n}", true},
        LintCase{"MultiLineBindingIsNoLiteral",
                 "MenuItem {\n    text: dark\n          ? \"Mode clair\"\n          : \"Mode sombre\"\n}",
                 false, 2},
        LintCase{"CheckBoxWithSiteText", "CheckBox { text: channel.name }", false, 1},
        LintCase{"DialogTitleFromTheSite", "Dialog {\n    title: server.name\n}", false, 2},
        LintCase{"DialogWithItsOwnHeader",
                 "Dialog {\n    title: server.name\n    header: Label {\n        text: server.name\n"
                 "        textFormat: Text.PlainText\n    }\n}",
                 true},
        LintCase{"ToolTipItemWithSiteText", "ToolTip {\n    text: member.name\n}", false, 2},
        LintCase{"AttachedToolTipWithSiteText", "ToolButton {\n    ToolTip.text: member.name\n}", false, 2},
        LintCase{"AttachedToolTipWithALiteral", "ToolButton {\n    ToolTip.text: \"Retour\"\n}", true},
        LintCase{"PlaceholderInTheHintGrey", "TextField {\n    id: f\n    placeholderText: qsTr(\"Nom\")\n}",
                 false, 3},
        LintCase{"AreaPlaceholderInTheHintGrey", "TextArea { placeholderText: \"Message\" }", false, 1},
        LintCase{"PlaceholderInItsOwnColour",
                 "TextArea {\n    placeholderText: \"Message\"\n    placeholderTextColor: theme.hint\n}",
                 true},
        LintCase{"FieldWithoutPlaceholder", "TextField { text: member.name }", true},
        LintCase{"SpinnerInTheWindowsAccent", "Item {\n    BusyIndicator { running: true }\n}", false, 2},
        LintCase{"SpinnerInItsOwnColour", "BusyIndicator {\n    Material.accent: theme.progress\n}", true}),
    [](const testing::TestParamInfo<LintCase> &info) { return std::string(info.param.name); });

} // namespace
