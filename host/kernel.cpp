/*
 * Provides printk, the module record and interrupt masking in user space, and records what the
 * module does with them. printk formats each message, appends it verbatim to log_text and splits
 * it into lines, each carrying the level of the message that began it. kernel_irq_save and
 * kernel_irq_restore mark a masked stretch and compare the module's use count at its two ends.
 * Reset and ResetModuleRecord return everything to the load-time state.
 */
#include "kernel.h"

#include <cstdarg>
#include <cstdio>

struct module __this_module = {sizeof(module), nullptr, "tavix", 0, 0, 0};

namespace kernel {
namespace {

std::vector<std::string> log_lines;
std::string log_text;
std::string pending_line;
constexpr char DefaultLevel = '4';  // the kernel's level for a message without one
char pending_level = DefaultLevel;

// masked_changes grows by one per restore whose use count differs from the one saved, however far
// the count moved.
int maskings = 0;
bool masked = false;
long usecount_at_mask = 0;
int masked_changes = 0;

void AppendToLog(const std::string& text)
{
    std::size_t at = 0;
    // A "<n>" prefix is read only at the start of a line. A message that continues an unfinished
    // line keeps the earlier level and keeps its own "<n>" as text: printk("<6>ab") followed by
    // printk("c\n") gives "<6>abc".
    if (pending_line.empty()) {
        const bool hasLevel = text.size() >= 3 && text[0] == '<' && text[2] == '>';
        pending_level = hasLevel ? text[1] : DefaultLevel;
        at = hasLevel ? 3 : 0;
    }
    for (; at < text.size(); ++at) {
        if (text[at] != '\n') {
            pending_line += text[at];
            continue;
        }
        // Text after the last newline stays in pending_line and reaches LogLines only after a
        // later newline.
        log_lines.push_back(std::string("<") + pending_level + ">" + pending_line);
        pending_line.clear();
    }
}

}  // namespace

std::vector<std::string> LogLines() { return log_lines; }
std::string LogText() { return log_text; }

void ClearLog()
{
    log_lines.clear();
    log_text.clear();
    pending_line.clear();
}

int InterruptMaskings() { return maskings; }
bool InterruptsMasked() { return masked; }
int UseCountChangesWhileMasked() { return masked_changes; }

void ResetModuleRecord() { __this_module = {sizeof(module), nullptr, "tavix", 0, 0, 0}; }

void Reset()
{
    ClearLog();
    maskings = 0;
    masked = false;
    masked_changes = 0;
    ResetModuleRecord();
}

}  // namespace kernel

extern "C" int printk(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    // The first call, with a null buffer, only measures the length. A va_list can be read only
    // once, hence the copy. On a format error the length is negative, the text stays empty and
    // that negative value is returned.
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(length > 0 ? std::size_t(length) : 0, '\0');
    // size + 1 lets vsnprintf put its terminating zero on the null character the string keeps
    // after its last byte.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    kernel::log_text += text;
    kernel::AppendToLog(text);
    return length;
}

extern "C" unsigned long kernel_irq_save()
{
    // Returns 1 when interrupts were already masked, so a nested restore leaves them masked until
    // the outer restore.
    const unsigned long previous = kernel::masked ? 1 : 0;
    kernel::masked = true;
    ++kernel::maskings;
    // Each save overwrites the stored count, so in nested stretches every restore compares against
    // the innermost save.
    kernel::usecount_at_mask = __this_module.usecount;
    return previous;
}

extern "C" void kernel_irq_restore(unsigned long previous)
{
    if (__this_module.usecount != kernel::usecount_at_mask)
        ++kernel::masked_changes;
    kernel::masked = previous != 0;
}
