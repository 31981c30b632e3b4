/*
 * Turns matrix switches into the device's text commands. SwitchToken writes one input-to-output
 * switch as a token such as "3D5", and SwitchLabel gives its translated row text. SwitchLines
 * packs the tokens kTokensPerLine to a line, separated by semicolons between "*" and "#\r\n".
 * SendSwitchLines queues each line on the processor and pauses after every full line.
 */
#include "dialogs/matrix_switch.h"

#include "core/delay.h"
#include "core/language_tr.h"
#include "corlane/fstr.h"
#include "model/processor.h"

std::string SwitchToken(int input, int output)
{
    return qz::vok::fstr_format("%dD%d", input, output);
}

QString SwitchLabel(int input, int output)
{
    return Tr("输入%1至输出%2").arg(input).arg(output);
}

std::vector<std::string> SwitchLines(const std::vector<std::string>& tokens)
{
    std::vector<std::string> lines;
    // With kTokensPerLine at 2, the tokens "1D2", "3D4" and "5D6" give "*1D2;3D4#\r\n" and
    // "*5D6#\r\n"; the last line holds what is left over.
    for (size_t i = 0; i < tokens.size(); i += matrixswitch::kTokensPerLine) {
        const size_t end = std::min(tokens.size(), i + matrixswitch::kTokensPerLine);
        std::string line = "*";
        for (size_t j = i; j < end; ++j) {
            if (j > i)
                line += ';';
            line += tokens[j];
        }
        lines.push_back(line + "#\r\n");
    }
    return lines;
}

bool SendSwitchLines(CQelProcessor& processor, const std::vector<std::string>& tokens)
{
    const auto lines = SwitchLines(tokens);
    for (size_t i = 0; i < lines.size(); ++i) {
        processor.QueueCommand(lines[i]);
        const bool full = tokens.size() >= (i + 1) * matrixswitch::kTokensPerLine;
        if (full)
            Delay(matrixswitch::kFullLinePauseMs);
    }
    // False for an empty token list, when nothing was queued.
    return !lines.empty();
}
