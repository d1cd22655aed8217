/*
 * Builds a repeatable synthetic index file of at least a requested size, one
 * \indexentry{KEY}{PAGE} line at a time. Each key is one to three words joined by a space or '!',
 * sometimes ending in |textbf, with a page from 1 to 400. In a dense corpus every word is built
 * from escape_texts; otherwise about one word in eight is. Every random choice comes from below(),
 * so the same kind and seed always yield the same bytes.
 */
#include "corpus.h"

#include "convert/letter_table.h"

namespace tavlon {

CorpusWriter::CorpusWriter(CorpusKind kind, std::uint64_t seed) : kind_(kind), state_(seed) {}

// A fixed 64-bit generator, so the corpus is the same on every machine.
std::uint32_t CorpusWriter::below(std::uint32_t limit)
{
    // One step of a 64-bit linear congruential generator; the arithmetic wraps modulo 2^64.
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    // Keeps the top 31 bits and reduces them into 0..limit-1, so limit must not be zero.
    return static_cast<std::uint32_t>((state_ >> 33) % limit);
}

void CorpusWriter::append_russian_word(std::string& out)
{
    // From 3 to 11 letters.
    const std::uint32_t letters = 3 + below(9);
    for (std::uint32_t i = 0; i < letters; ++i) {
        const std::uint32_t letter = below(32);
        // Only the first letter may be a capital, one time in three; short-circuiting draws
        // below(3) for the first letter alone.
        const bool capital = i == 0 && below(3) == 0;
        // Indices 0 to 31 serve capitals and 32 to 63 the rest.
        out += escape_texts[capital ? letter : letter + 32];
    }
}

void CorpusWriter::append_ascii_word(std::string& out)
{
    const std::uint32_t letters = 3 + below(9);
    for (std::uint32_t i = 0; i < letters; ++i) {
        out += static_cast<char>('a' + below(26));
    }
}

void CorpusWriter::append_line(std::string& out)
{
    out += "\\indexentry{";
    const std::uint32_t words = 1 + below(3);
    for (std::uint32_t i = 0; i < words; ++i) {
        if (i > 0) {
            out += below(4) == 0 ? "!" : " ";
        }
        // In a dense corpus below(8) is never drawn, so the two kinds consume the generator
        // differently.
        const bool russian = kind_ == CorpusKind::dense || below(8) == 0;
        if (russian) {
            append_russian_word(out);
        } else {
            append_ascii_word(out);
        }
    }
    if (below(10) == 0) {
        out += "|textbf";
    }
    out += "}{";
    out += std::to_string(1 + below(400));
    out += "}\n";
}

void CorpusWriter::append(std::string& out, std::size_t bytes)
{
    // Stops after the line that reaches the size, so the result can overshoot by up to one line.
    while (out.size() < bytes) {
        append_line(out);
    }
}

std::string make_corpus(CorpusKind kind, std::size_t bytes)
{
    std::string corpus;
    // The extra 1024 bytes leave room for that last overshooting line.
    corpus.reserve(bytes + 1024);
    CorpusWriter(kind).append(corpus, bytes);
    return corpus;
}

}  // namespace tavlon
