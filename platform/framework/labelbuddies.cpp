/*
 * Finds labels whose "&" mnemonic has no target and binds each to the next control that takes Tab
 * focus, so its key works.
 */
#include "platform/framework/labelbuddies.h"

#include <QLabel>
#include <QWidget>

bool HasMnemonic(const QLabel* label)
{
    // In rich text "&" starts an entity such as "&amp;".
    if (label->textFormat() == Qt::RichText)
        return false;
    const QString text = label->text();
    // "A&&B" has no mnemonic, "A&&&B" marks B, and a lone "&" at the end doesn't count.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return true;
        ++i;  // "&&"
    }
    return false;
}

void AssignLabelBuddies(QWidget* root)
{
    if (!root)
        return;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->buddy() || !HasMnemonic(label))
            continue;
        // The focus chain is a ring, so coming back to the label ends the search.
        for (QWidget* w = label->nextInFocusChain(); w && w != label; w = w->nextInFocusChain()) {
            if (w == root || !root->isAncestorOf(w) || qobject_cast<QLabel*>(w))
                continue;
            if (w->focusPolicy() & Qt::TabFocus) {
                label->setBuddy(w);
                break;
            }
        }
    }
}

QStringList UnboundMnemonicLabels(const QWidget* root)
{
    QStringList texts;
    if (root)
        for (const QLabel* label : root->findChildren<QLabel*>())
            if (HasMnemonic(label) && !label->buddy())
                texts << label->text();
    return texts;
}
