/*
 * Gives the pages that show an article their common texts; the reading time is measured on what
 * bodyHtml returns, so a post without HTML is counted on its escaped content.
 */
#include "models/article_rules.h"

#include "utils/content_rules.h"

namespace ArticleRules {

QString bodyHtml(const Article &article) {
    return article.contentHtml.isEmpty() ? article.content.toHtmlEscaped() : article.contentHtml;
}

int readingMinutes(const Article &article) {
    return ContentRules::readingMinutes(bodyHtml(article));
}

QString reviewTeaser(const Article &article) {
    return ContentRules::reviewTeaser(article.excerpt, article.reviewVerdict, article.content);
}

QString protectedText() {
    return QStringLiteral("Article protégé par un mot de passe.");
}

} // namespace ArticleRules
