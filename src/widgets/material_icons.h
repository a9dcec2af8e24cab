#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

/// The Material Icons font bundled with the application; icons are its glyphs, named by ligature
/// ("close", "light_mode"). Loaded once, at the first use from QML.
class MaterialIcons : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// The font family to draw icons with.
    Q_PROPERTY(QString family READ family CONSTANT)
public:
    static MaterialIcons *create(QQmlEngine *, QJSEngine *);
    /// Loads the bundled font (once) and gives its family, or an empty text when it cannot be loaded.
    static QString loadFont();
    QString family() const { return m_family; }
    /// The ligature that draws an icon: the bundled font has one style only, so a name of another
    /// style ("broken_image_outlined", "sports_esports_rounded") draws its base glyph, and
    /// "circle_outlined" (a ring, where the base glyph is a disc) the empty ring
    /// "radio_button_unchecked".
    Q_INVOKABLE static QString glyph(const QString &name);

private:
    MaterialIcons();
    QString m_family;
};
