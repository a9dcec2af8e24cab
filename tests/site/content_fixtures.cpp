/*
 * Builds two article bodies in the markup of WordPress's block editor and its plugins, and a third
 * text full of links, resources and scripts that an article reader has to sort out. The builder
 * appends each piece to one string and keeps in step the number of blocks and images expected from
 * it; a fixture is a snapshot of the text with both counts. Addresses in the bodies hold a
 * placeholder for the site, which withSiteOrigin() fills in once the origin is known. The two
 * articles are built on first use and kept for the rest of the run.
 */
#include "content_fixtures.h"

#include <QStringList>
#include <array>

namespace {

// The placeholder is also spelled out in kUploads and in the literals below: all must match this
// one, or withSiteOrigin() leaves the others unfilled.
const QString kSiteToken = QStringLiteral("{{site}}");
const QString kUploads = QStringLiteral("{{site}}/wp-content/uploads/2026/03/");

/// Writes a body the way the block editor does, counting the blocks a reader must make of it.
class BlockEditorBody {
public:
    // The text is inserted as HTML, without escaping: callers write entities such as &#8217;
    // themselves.
    void heading(const QString &text) {
        m_html += QStringLiteral("<!-- wp:heading -->\n<h2 class=\"wp-block-heading\">%1</h2>\n"
                                 "<!-- /wp:heading -->\n\n")
                      .arg(text);
        ++m_blocks;
    }
    // Takes markup as well as text, so links and emphasis inside do not add to the count: one call
    // is one block.
    void paragraph(const QString &html) {
        m_html += QStringLiteral("<!-- wp:paragraph -->\n<p>%1</p>\n<!-- /wp:paragraph -->\n\n").arg(html);
        ++m_blocks;
    }
    /// A figure with its responsive sizes, lazy-loaded as WordPress writes it; a caption is a block.
    void image(const QString &name, const QString &caption,
               const QString &extension = QStringLiteral("jpg")) {
        // The two-argument arg() fills both places in a single pass, so a percent sign with a
        // digit in the caption is not taken for another place. With a caption the call adds two
        // blocks and one image, without one a single block.
        m_html += QStringLiteral("<!-- wp:image {\"sizeSlug\":\"large\"} -->\n"
                                 "<figure class=\"wp-block-image size-large\">%1%2</figure>\n"
                                 "<!-- /wp:image -->\n\n")
                      .arg(img(name, extension), caption.isEmpty() ? QString() : figcaption(caption));
        countImage();
        if (!caption.isEmpty())
            ++m_blocks;
    }
    // Only the pictures count, not the gallery around them: three names give three blocks and
    // three images.
    void gallery(const QStringList &names) {
        QString figures;
        for (const QString &name : names) {
            // The ending decides the format. The five characters of ".webp" are cut off because
            // img() puts the size before the extension: plateforme-10-b.webp becomes
            // plateforme-10-b-1200x675.webp.
            const bool webp = name.endsWith(QLatin1String(".webp"));
            figures +=
                QStringLiteral("<!-- wp:image -->\n<figure class=\"wp-block-image size-large\">%1</figure>\n"
                               "<!-- /wp:image -->\n")
                    .arg(webp ? img(name.chopped(5), QStringLiteral("webp")) : img(name));
            countImage();
        }
        m_html +=
            QStringLiteral("<!-- wp:gallery {\"linkTo\":\"none\"} -->\n<figure class=\"wp-block-gallery "
                           "has-nested-images columns-default is-cropped\">\n%1</figure>\n"
                           "<!-- /wp:gallery -->\n\n")
                .arg(figures);
    }
    /// A list whose second item may hold a nested list (which gives no blocks of its own).
    void list(const QStringList &items, const QStringList &nested = {}) {
        // Each outer item is a block and the list itself is none, so three items make three blocks
        // with or without a nested list.
        QString html;
        for (qsizetype i = 0; i < items.size(); ++i) {
            QString inner;
            // The nested list goes inside the second item's <li>, after its text. With fewer than
            // two items it would not be written at all.
            if (i == 1 && !nested.isEmpty()) {
                for (const QString &sub : nested)
                    inner += QStringLiteral("<!-- wp:list-item -->\n<li>%1</li>\n<!-- /wp:list-item -->\n")
                                 .arg(sub);
                // `inner` first gathers the nested items and is then wrapped in their list, still
                // without touching the count.
                inner = QStringLiteral("<!-- wp:list -->\n<ul>%1</ul>\n<!-- /wp:list -->\n").arg(inner);
            }
            html += QStringLiteral("<!-- wp:list-item -->\n<li>%1%2</li>\n<!-- /wp:list-item -->\n")
                        .arg(items[i], inner);
            ++m_blocks;
        }
        m_html += QStringLiteral("<!-- wp:list -->\n<ul>%1</ul>\n<!-- /wp:list -->\n\n").arg(html);
    }
    // Text and source make one block together, although the markup holds a paragraph of its own
    // inside the quote.
    void quote(const QString &text, const QString &cite) {
        m_html +=
            QStringLiteral("<!-- wp:quote -->\n<blockquote class=\"wp-block-quote\"><!-- wp:paragraph -->\n"
                           "<p>%1</p>\n<!-- /wp:paragraph --><cite>%2</cite></blockquote>\n"
                           "<!-- /wp:quote -->\n\n")
                .arg(text, cite);
        ++m_blocks;
    }
    // One block with its caption, unlike image(), where a caption counts apart. The id is written
    // twice, in the editor's comment and in the frame's address; a reader that drops comments has
    // only the second.
    void youtube(const QString &id, const QString &caption) {
        m_html +=
            QStringLiteral(
                "<!-- wp:embed {\"url\":\"https://www.youtube.com/watch?v=%1\",\"type\":\"video\","
                "\"providerNameSlug\":\"youtube\"} -->\n<figure class=\"wp-block-embed is-type-video "
                "is-provider-youtube wp-block-embed-youtube\"><div class=\"wp-block-embed__wrapper\">\n"
                "<iframe loading=\"lazy\" title=\"Bande-annonce\" width=\"500\" height=\"281\" "
                "src=\"https://www.youtube.com/embed/%1?feature=oembed\" frameborder=\"0\" allow=\"autoplay; "
                "encrypted-media\" allowfullscreen></iframe>\n</div>%2</figure>\n<!-- /wp:embed -->\n\n")
                .arg(id, figcaption(caption));
        ++m_blocks;
    }
    // The poster and the film share one base name. The poster is not counted as an image: the call
    // adds one block only.
    void video(const QString &name, const QString &caption) {
        m_html += QStringLiteral(
                      "<!-- wp:video -->\n<figure class=\"wp-block-video\"><video controls "
                      "preload=\"none\" poster=\"%1%2-poster.jpg\"><source src=\"%1%2.mp4\" "
                      "type=\"video/mp4\">Votre navigateur ne lit pas les vidéos HTML5.</video>%3</figure>\n"
                      "<!-- /wp:video -->\n\n")
                      .arg(kUploads, name, figcaption(caption));
        ++m_blocks;
    }
    /// A lazy-loading plugin's rewrite: a data: placeholder, the real image kept in <noscript>.
    void lazyImage(const QString &name) {
        m_html +=
            QStringLiteral(
                "<!-- wp:image -->\n<figure class=\"wp-block-image size-large\"><img "
                "src=\"data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7\" "
                "data-src=\"%1%2-1024x576.jpg\" class=\"lazyload\" width=\"1024\" height=\"576\" alt=\"\" />"
                "<noscript><img src=\"%1%2-1024x576.jpg\" width=\"1024\" height=\"576\" alt=\"\" />"
                "<p>Activez JavaScript pour voir les images.</p></noscript></figure>\n"
                "<!-- /wp:image -->\n\n")
                .arg(kUploads, name);
        // Counted once, though the markup names the picture in data-src and again in <noscript>. A
        // reader that took the placeholder, the copy or the <noscript> text as well would end up
        // with more blocks than this.
        countImage();
    }
    // The script stands in the middle of a sentence, and the whole is still one paragraph. `after`
    // begins with a space, so that the words stay apart once the script is dropped.
    void scriptParagraph(const QString &before, const QString &after) {
        paragraph(before + QStringLiteral("<script>window.zvrTracker && zvrTracker.push('alert');</script>") +
                  after);
    }
    void raw(const QString &html) { m_html += html; }

    ContentFixture fixture(int id, const QString &slug, const QString &title, const QString &excerpt,
                           const QString &image) const {
        // The values go in by position, and the last two are both int: swapping them would still
        // compile. The text is copied as it stands, so pieces added later do not reach a fixture
        // already made.
        return ContentFixture{id, slug, title, excerpt, m_html, image, m_blocks, m_images};
    }

private:
    static QString img(const QString &name, const QString &extension = QStringLiteral("jpg")) {
        // Other formats get one size, 1200 wide, and no srcset; a jpg gets three sizes to choose
        // from, with the 1024 one as its src.
        if (extension != QLatin1String("jpg"))
            return QStringLiteral("<img decoding=\"async\" loading=\"lazy\" width=\"1200\" height=\"675\" "
                                  "src=\"%1%2-1200x675.%3\" alt=\"\" />")
                .arg(kUploads, name, extension);
        // The first arg() fills the address and the name everywhere they occur, the second the
        // remaining %3. That number lies between 1000 and 9999 and only has to look like an
        // attachment's id; two names may share one.
        return QStringLiteral(
                   "<img decoding=\"async\" loading=\"lazy\" width=\"1024\" height=\"576\" "
                   "src=\"%1%2-1024x576.jpg\" alt=\"\" class=\"wp-image-%3\" srcset=\"%1%2-1024x576.jpg "
                   "1024w, %1%2-300x169.jpg 300w, %1%2-768x432.jpg 768w\" sizes=\"(max-width: 1024px) "
                   "100vw, 1024px\" />")
            .arg(kUploads, name)
            .arg(qHash(name) % 9000 + 1000);
    }
    static QString figcaption(const QString &text) {
        return QStringLiteral("<figcaption class=\"wp-element-caption\">%1</figcaption>").arg(text);
    }
    // A picture is a block too, so both counts grow together and the images never outnumber the
    // blocks.
    void countImage() {
        ++m_blocks;
        ++m_images;
    }

    QString m_html;
    // Blocks as a reader should make them, not as the editor's comments mark them: a list gives
    // one for each outer item, a captioned picture two.
    int m_blocks = 0;
    int m_images = 0;
};

// The title becomes the chapter's heading; the subject fills the sentences, the picture's caption
// and, in every other chapter, a list item. Both are UTF-8 and may hold HTML entities.
struct Chapter {
    const char *title;
    const char *subject;
};

// Twelve chapters of a history of platform games; the sentences below are shared between them.
const std::array<Chapter, 12> kChapters = {{
    {"Les pionniers de l&#8217;arcade", "les bornes des années 80"},
    {"Mario change la donne", "le plombier de Nintendo"},
    {"La vitesse selon Sonic", "le hérisson bleu de Sega"},
    {"L&#8217;âge d&#8217;or des 16 bits", "la guerre des consoles"},
    {"Le saut vers la 3D", "les premiers mondes en polygones"},
    {"Les mascottes de la PlayStation", "Crash, Spyro et leurs amis"},
    {"Le renouveau indépendant", "les studios de deux ou trois personnes"},
    {"Metroidvania&nbsp;: l&#8217;art du retour", "les cartes qui s&#8217;ouvrent peu à peu"},
    {"La difficulté comme promesse", "les jeux qui ne pardonnent rien"},
    {"Le pixel art n&#8217;a pas dit son dernier mot", "les décors dessinés à la main"},
    {"Hollow Knight et l&#8217;école de Team Cherry", "Hallownest et ses insectes"},
    {"Silksong, l&#8217;attente et après", "Hornet et le royaume de Pharloom"},
}};

// The first, second and fourth take the chapter's subject at %1; the others are used as they are.
const std::array<const char *, 6> kSentences = {
    "Tout commence avec %1, où chaque saut se joue au pixel près.",
    "Les joueurs se souviennent encore de leurs premières heures avec %1&nbsp;: une révélation.",
    "Les développeurs de l&#8217;époque racontent qu&#8217;ils dessinaient les niveaux sur du papier "
    "millimétré.",
    "Avec %1, la <strong>précision</strong> des commandes devient la première qualité d&#8217;un jeu.",
    "La presse spécialisée <em>salue</em> alors un genre qui semble ne jamais vieillir.",
    "Aujourd&#8217;hui encore, ce chapitre de l&#8217;histoire inspire les créateurs du monde entier.",
};

// The chapter must be a valid index of kChapters and `index` not negative. The index wraps round
// the six sentences: chapter 11 with index 16 gives 16 % 6 = 4, the fifth sentence.
QString sentence(int chapter, int index) {
    const QString subject = QString::fromUtf8(kChapters[size_t(chapter)].subject);
    const QString text = QString::fromUtf8(kSentences[size_t(index % int(kSentences.size()))]);
    // arg() on a text without a place for it would print a warning for each such sentence, hence
    // the test.
    return text.contains(QLatin1String("%1")) ? text.arg(subject) : text;
}

// The article comes to 194 blocks: 3 before the chapters, 12 times 15 in them, 6 quotes, the
// embed, the film and the paragraph with a script, then 2 at the end. Its 50 images are the lazy
// one, four in each chapter and the last one. A change to a chapter moves these totals.
ContentFixture buildLongRead() {
    BlockEditorBody body;
    body.paragraph(
        QStringLiteral("De l&#8217;arcade aux studios indépendants, trente ans de sauts, de plateformes et "
                       "de <a href=\"{{site}}/category/retro/\">souvenirs</a>."));
    body.lazyImage(QStringLiteral("plateforme-couverture"));
    body.paragraph(QStringLiteral("Un dossier de la rédaction en douze chapitres."));
    // What every chapter has makes 15 blocks: a heading, six paragraphs, a picture with its
    // caption (2), three gallery pictures and three list items.
    for (int c = 0; c < int(kChapters.size()); ++c) {
        // Padded to two digits, so the names run from plateforme-01 to plateforme-12.
        const QString prefix = QStringLiteral("plateforme-%1").arg(c + 1, 2, 10, QLatin1Char('0'));
        body.heading(QString::fromUtf8(kChapters[size_t(c)].title));
        // With the three calls further down, the chapter takes six sentences in a row, from c to c
        // + 5. After wrapping, each of the six appears exactly once, starting one further on than
        // in the chapter before.
        for (int s = 0; s < 3; ++s)
            body.paragraph(sentence(c, c + s));
        // One picture of the article is missing on the site: its block shows the fallback.
        body.image(c == 4 ? prefix + QString::fromLatin1(kMissingImageMark) : prefix,
                   QStringLiteral("Chapitre %1&nbsp;: %2")
                       .arg(c + 1)
                       .arg(QString::fromUtf8(kChapters[size_t(c)].subject)));
        body.paragraph(sentence(c, c + 3));
        body.paragraph(sentence(c, c + 4));
        // One picture of the galleries is served as WebP, as many WordPress sites now do.
        body.gallery({prefix + QStringLiteral("-a"),
                      c == 9 ? prefix + QStringLiteral("-b.webp") : prefix + QStringLiteral("-b"),
                      prefix + QStringLiteral("-c")});
        // Both branches give three blocks, as the nested list adds none. The year steps by 3 for
        // each chapter, and only even ones show it: 1986, 1992 and so on up to 2016.
        if (c % 2 == 0)
            body.list(
                {QStringLiteral("Année&nbsp;: %1").arg(1986 + 3 * c), QStringLiteral("Plateformes"),
                 QStringLiteral("À retenir&nbsp;: %1").arg(QString::fromUtf8(kChapters[size_t(c)].subject))},
                {QStringLiteral("Arcade"), QStringLiteral("Consoles de salon")});
        else
            body.list({QStringLiteral("Le level design"), QStringLiteral("La bande-son"),
                       QStringLiteral("La maniabilité")});
        // Six chapters get a quote, those with an odd c; the three single extras below also fall
        // in such chapters.
        if (c % 2 == 1)
            body.quote(QStringLiteral("Un bon saut, c&#8217;est une promesse tenue."),
                       QStringLiteral("Un game designer"));
        if (c == 3)
            body.youtube(QStringLiteral("ZvrPlatfrm1"), QStringLiteral("Trente ans de plateformes en vidéo"));
        if (c == 7)
            body.video(QStringLiteral("plateforme-extrait"), QStringLiteral("Extrait commenté"));
        if (c == 9)
            body.scriptParagraph(QStringLiteral("Le pixel art revient en force"),
                                 QStringLiteral(" dans les boutiques."));
        body.paragraph(sentence(c, c + 5));
    }
    // No caption here, so this picture is one block where those of the chapters are two.
    body.image(QStringLiteral("plateforme-fin"), QString());
    body.paragraph(
        QStringLiteral("Et vous, quel est votre jeu de plateformes préféré&nbsp;? Dites-le en commentaire."));
    // The title keeps its entity and the excerpt its <p>, as WordPress renders these fields. The
    // main picture is passed beside the body and is not among the counted images; its address has
    // no placeholder to fill.
    return body.fixture(
        107, QStringLiteral("dossier-trente-ans-de-plateformes"),
        QStringLiteral("Dossier&nbsp;: trente ans de jeux de plateformes"),
        QStringLiteral("<p>De Sonic à Silksong, l&#8217;histoire d&#8217;un genre qui saute toujours plus "
                       "haut.</p>\n"),
        QStringLiteral("http://zentrovia.local/wp-content/uploads/2026/03/plateforme-une.jpg"));
}

// A short body with each kind of piece except the gallery: 15 blocks and 2 images, few enough to
// check by hand.
ContentFixture buildReview() {
    BlockEditorBody body;
    body.paragraph(
        QStringLiteral("FromSoftware revisite l&#8217;Entre-terre en coopération, et c&#8217;est une "
                       "surprise."));
    body.heading(QStringLiteral("Gameplay"));
    body.paragraph(QStringLiteral("Des expéditions de trois jours en coopération."));
    body.image(QStringLiteral("nightreign-expedition"), QStringLiteral("Une expédition à trois"));
    body.youtube(QStringLiteral("ZvrNightrn1"), QStringLiteral("La bande-annonce de lancement"));
    // The nested list belongs to the second item, so this gives two blocks, not four.
    body.list({QStringLiteral("Points forts&nbsp;:"), QStringLiteral("Les combats")},
              {QStringLiteral("nerveux"), QStringLiteral("lisibles")});
    body.heading(QStringLiteral("Technique"));
    body.paragraph(QStringLiteral("Solide sur PS5."));
    body.scriptParagraph(QStringLiteral("Le framerate tient"), QStringLiteral(" ses 60 images par seconde."));
    body.lazyImage(QStringLiteral("nightreign-boss"));
    body.video(QStringLiteral("nightreign-boss"), QStringLiteral("Le boss de la première nuit"));
    body.quote(QStringLiteral("Un détour exigeant mais généreux."), QStringLiteral("La rédaction"));
    // A link to a video and a bare address in running text: both stay part of this one paragraph
    // and are not counted as videos.
    body.paragraph(QStringLiteral("Revoir le <a href=\"https://www.youtube.com/watch?v=ZvrTrailr22\">trailer "
                                  "d&#8217;annonce</a> ou le teaser https://youtu.be/ZvrTeaser3 en entier."));
    return body.fixture(201, QStringLiteral("test-elden-ring-nightreign"), QString(), QString(), QString());
}

} // namespace

// The local static is built at the first call and never changes, so the reference stays good until
// the program ends.
const ContentFixture &longReadFixture() {
    static const ContentFixture fixture = buildLongRead();
    return fixture;
}

const ContentFixture &reviewFixture() {
    static const ContentFixture fixture = buildReview();
    return fixture;
}

// The list holds copies; a caller may change them without touching the kept fixtures.
QList<ContentFixture> contentFixtures() {
    return {longReadFixture(), reviewFixture()};
}

QString withSiteOrigin(const QString &html, const QString &origin) {
    // replace() works in place, so it is given a copy. The placeholder is followed by a slash in
    // the bodies: the origin must come without one at its end. Text without the placeholder comes
    // back as it was.
    return QString(html).replace(kSiteToken, origin);
}

// Gathers many ways for markup to load something or run code: style sheets, inline styles, event
// handlers, odd schemes, relative addresses, srcset, old table attributes, embedded objects, SVG
// and forms. Ordinary pieces stand among them, such as an https link, a mail link and escaped tags
// that are plain text, so dropping everything is not the right result either. Each address under
// hostile/ has its own file name, so a request for one tells which element caused it.
QString hostileHtml(const QString &origin) {
    QString html = QStringLiteral(
        "<link rel=\"stylesheet\" href=\"{{site}}/wp-content/uploads/hostile/feuille.css\">"
        "<style>@import url(\"{{site}}/wp-content/uploads/hostile/import.css\"); p { background: "
        "url({{site}}/wp-content/uploads/hostile/fond.png) "
        "}</style>"
        "<p style=\"background-image:url({{site}}/wp-content/uploads/hostile/style.png)\" "
        "onclick=\"alert(1)\">Texte "
        "<a href=\"javascript:alert(1)\">lien js</a> <a href=\"JaVaScRiPt:alert(2)\">casse</a> "
        "<a href=\"file:///etc/passwd\">fichier</a> <a "
        "href=\"data:text/html,&lt;script&gt;alert(1)&lt;/script&gt;\">données</a> "
        "<a href=\"qrc:/Zentrovia/Shell/ZentroviaApp.qml\">ressource</a> <a href=\"/relatif\">relatif</a> "
        "<a href=\"https://exemple.fr/article?a=1&amp;b=2\" target=\"_blank\" style=\"color:red\">sûr</a> "
        "<a href=\"mailto:redaction@exemple.fr\">écrire</a> &lt;b&gt;pas du gras&lt;/b&gt;</p>"
        "<img src=\"javascript:alert(1)\"><img src=\"file:///etc/hostname\"><img "
        "src=\"data:image/png;base64,iVBORw0KGgo=\">"
        "<img src=\"qrc:/zentrovia_logo.png\"><img src=\"/hostile/relatif.png\"><img "
        "src=\"//127.0.0.1/hostile/sans-schema.png\">"
        "<img src=\"{{site}}/wp-content/uploads/hostile/permise-5000x100.png\" width=\"5000\" height=\"100\" "
        "onerror=\"alert(1)\" "
        "style=\"width:9999px\" srcset=\"{{site}}/wp-content/uploads/hostile/srcset.png 2x\">"
        "<script>document.write('<img src={{site}}/wp-content/uploads/hostile/script.png>')</script>"
        "<noscript><img src=\"javascript:alert(3)\"></noscript>"
        "<table background=\"{{site}}/wp-content/uploads/hostile/table.png\"><tr><td "
        "background=\"{{site}}/wp-content/uploads/hostile/cellule.png\">cellule</td></tr></table>"
        "<object data=\"{{site}}/wp-content/uploads/hostile/objet.swf\"></object><embed "
        "src=\"{{site}}/wp-content/uploads/hostile/embed.swf\">"
        "<iframe src=\"{{site}}/wp-content/uploads/hostile/cadre.html\"></iframe><video "
        "poster=\"{{site}}/wp-content/uploads/hostile/affiche.png\"></video>"
        "<svg><image href=\"{{site}}/wp-content/uploads/hostile/svg.png\"></image><style>@import "
        "url({{site}}/wp-content/uploads/hostile/svg.css);</style></svg>"
        "<math><mi>x</mi></math><form action=\"{{site}}/wp-content/uploads/hostile/form\"><input "
        "type=\"image\" "
        "src=\"{{site}}/wp-content/uploads/hostile/input.png\"></form>");
    // Every kind of nesting, 5000 levels deep.
    for (const char *tag : {"div", "b", "ul", "blockquote", "span"}) {
        // A thousand opening tags for each of the five names, none of them closed: each name nests
        // inside the one before, and the parser has to close them all at the end of the text.
        QString opening;
        for (int i = 0; i < 1000; ++i)
            opening += QStringLiteral("<%1>").arg(QLatin1String(tag));
        html += opening;
    }
    // This word lies inside all 5000 open elements, so finding it shows that the text at the very
    // bottom was reached.
    html += QStringLiteral("fond");
    // The origin is filled in last, over the whole text, so that no piece added above keeps the
    // placeholder.
    return withSiteOrigin(html, origin);
}
