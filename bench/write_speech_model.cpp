// Writes a Whisper model of the English "small" model's shape with random weights to the path
// given, for the speech benchmarks. Every 30-second window decodes to about as many tokens as a
// window of steady conversation: 80 words in three timed segments.

#include "whisper_test_model.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace kestrove;
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <model file>\n", argv[0]);
        return 2;
    }

    // Common whole words, lowest ids (the most frequent merges) first.
    const QRegularExpression word(QStringLiteral("^ [a-z]{3,}$"));
    QStringList words;
    const std::vector<QByteArray>& tokens = test::englishTokens();
    for (size_t id = 300; id < tokens.size() && words.size() < 80; ++id) {
        const QString text = QString::fromUtf8(tokens[id]);
        if (word.match(text).hasMatch())
            words << text;
    }
    const std::vector<test::SpokenSegment> window {
        { words.mid(0, 26), 0.0, 9.8 },
        { words.mid(26, 27), 10.0, 19.8 },
        { words.mid(53, 27), 20.0, 30.0 },
    };
    if (!test::writeRandomWhisperModel(QString::fromLocal8Bit(argv[1]), test::kSmallEnglishShape, window)) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
