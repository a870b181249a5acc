// Writes a deterministic corpus of Markdown notes mixing English words and Chinese text, for
// the benchmarks: make_corpus FOLDER FILE_COUNT TOTAL_BYTES
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) { }

    // splitmix64: small, fast and the same on every machine.
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // `bound` must not be zero, since the remainder is taken by it. The result runs from 0 to
    // bound - 1, so below(10) gives 0 to 9.
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }

private:
    std::uint64_t m_state;
};

// `below` picks words by position, so adding, removing or reordering entries changes the corpus a
// given seed produces. The last row brings in two-byte UTF-8 letters.
std::vector<std::string> const english {
    "the", "of", "and", "to", "in", "is", "for", "on", "with", "as", "it", "that", "this", "we", "by", "from",
    "note", "notes", "draft", "plan", "meeting", "review", "release", "build", "test", "design", "editor", "search",
    "folder", "file", "write", "read", "update", "change", "idea", "summary", "project", "schedule", "budget",
    "customer", "feedback", "question", "answer", "research", "paper", "chapter", "section", "table", "figure",
    "result", "method", "data", "model", "server", "client", "network", "memory", "thread", "queue", "cache",
    "morning", "evening", "weekly", "monthly", "goal", "habit", "book", "reading", "travel", "recipe", "garden",
    "Markdown", "Linux", "Monday", "Friday", "Quarter", "Roadmap", "Backlog", "Sprint", "Retro", "Kickoff",
    "alpha", "beta", "gamma", "delta", "vector", "matrix", "kernel", "driver", "widget", "layout", "window",
    "café", "naïve", "résumé", "Straße",
};

std::vector<std::string> chinese_characters()
{
    std::string const text = "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据处府思队米王门收再";
    std::vector<std::string> characters;
    // Each character here takes three bytes in UTF-8, so steps of three cut on character
    // boundaries. A character of another width would shift the cuts after it and leave broken
    // UTF-8.
    for (std::size_t i = 0; i < text.size(); i += 3)
        characters.push_back(text.substr(i, 3));
    return characters;
}

class NoteWriter {
public:
    explicit NoteWriter(Random& random) : m_random(random), m_chinese(chinese_characters()) { }

    // Adds whole blocks until the text reaches the target, so a note may overshoot by up to one
    // block; a target of 0 yields just the title line.
    std::string note(std::size_t target_bytes)
    {
        std::string text = "# " + english_words(3) + " " + chinese_words(4) + "\n\n";
        while (text.size() < target_bytes) {
            // Ten equal chances: one for a heading, two for a bullet, one each for a task, a link
            // line and a long paragraph, and the remaining four (6 to 9) for an ordinary
            // paragraph.
            switch (m_random.below(10)) {
            case 0:
                text += "## " + english_words(2) + " " + chinese_words(3) + "\n\n";
                break;
            case 1:
            case 2:
                text += "- " + mixed_sentence(8) + "\n";
                break;
            case 3:
                text += "- [ ] **" + english_words(2) + "** " + chinese_words(6) + "\n";
                break;
            case 4:
                text += "See [" + english_words(2) + "](https://example.com/" + english_words(1) + ") and `"
                    + english_words(1) + "` " + chinese_words(5) + "\n\n";
                break;
            case 5:
                // A long paragraph on one line, as pasted text often is.
                text += mixed_sentence(60) + "\n\n";
                break;
            default:
                text += mixed_sentence(16) + "\n\n";
                break;
            }
        }
        return text;
    }

private:
    std::string english_words(std::size_t count)
    {
        std::string words;
        for (std::size_t i = 0; i < count; ++i) {
            if (i)
                words += ' ';
            words += english[m_random.below(english.size())];
        }
        return words;
    }

    std::string chinese_words(std::size_t count)
    {
        std::string words;
        for (std::size_t i = 0; i < count; ++i)
            words += m_chinese[m_random.below(m_chinese.size())];
        return words;
    }

    // Each piece is, with even odds, one to four English words or two to nine Chinese characters.
    // Sixty pieces therefore average about 75 words and 165 characters.
    std::string mixed_sentence(std::size_t pieces)
    {
        std::string sentence;
        for (std::size_t i = 0; i < pieces; ++i) {
            if (m_random.below(2)) {
                // An English piece puts a space before itself, so two of them never run together,
                // while Chinese follows a word directly.
                if (!sentence.empty())
                    sentence += ' ';
                sentence += english_words(1 + m_random.below(4));
            } else {
                sentence += chinese_words(2 + m_random.below(8));
            }
        }
        return sentence + (m_random.below(2) ? "。" : ".");
    }

    // Shared with `main`, which draws each note's size from the same sequence, so an extra draw
    // changes what is generated after it. The generator must outlive the writer.
    Random& m_random;
    std::vector<std::string> m_chinese;
};

}

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: make_corpus FOLDER FILE_COUNT TOTAL_BYTES\n", stderr);
        return 2;
    }
    std::filesystem::path const folder = argv[1];
    // Text that is not a number reads as 0: a count of 0 writes no files, a total of 0 leaves
    // title-only notes.
    std::size_t const count = std::strtoull(argv[2], nullptr, 10);
    std::size_t const total = std::strtoull(argv[3], nullptr, 10);
    std::size_t const average = count ? total / count : 0;

    Random random(20240601);
    NoteWriter writer(random);
    for (std::size_t i = 0; i < count; ++i) {
        // A hundred notes per folder, sizes spread from a quarter to nearly twice the average.
        std::filesystem::path const sub = folder / ("folder-" + std::to_string(i / 100));
        std::filesystem::create_directories(sub);
        // With an average of 1000 this gives 250 plus 0 to 1500, so 250 to 1750 with a mean of
        // 1000. The + 1 also keeps the bound above zero when the average is 0.
        std::size_t const size = average / 4 + random.below(average * 3 / 2 + 1);
        std::ofstream(sub / ("note-" + std::to_string(i) + ".md"), std::ios::binary) << writer.note(size);
    }
    return 0;
}
