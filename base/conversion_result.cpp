// SPDX-License-Identifier: MIT
#include "conversion_result.h"

#include <new>

namespace plexaroute {

// Rethrows the active exception to sort it by type. A WriteFailure becomes a WriteError, a
// FlattenFailure keeps its line kind, and the rest become FlattenErrors with kind None; line and
// column stay 0.
ConversionResult ResultOfConsumerFailure()
{
    try {
        throw;
    } catch (const WriteFailure& e) {
        return {ConversionStatus::WriteError, e.what()};
    } catch (const FlattenFailure& e) {
        return {ConversionStatus::FlattenError, e.what(), 0, 0, e.kind()};
    } catch (const std::bad_alloc&) {
        return {ConversionStatus::FlattenError, "Out of memory"};
    } catch (const std::exception& e) {
        return {ConversionStatus::FlattenError, e.what()};
    } catch (...) {
        return {ConversionStatus::FlattenError, "Unknown failure"};
    }
}

// Failures already of the two kinds pass on unchanged, so a kind set deeper down is not
// overwritten by the outer line's kind.
void RethrowForLine(LineKind kind)
{
    try {
        throw;
    } catch (const WriteFailure&) {
        throw;
    } catch (const FlattenFailure&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw FlattenFailure("Out of memory", kind);
    } catch (const std::exception& e) {
        throw FlattenFailure(e.what(), kind);
    } catch (...) {
        throw FlattenFailure("Unknown failure", kind);
    }
}

std::string ParseErrorMessage(const std::string& inputPath, const ConversionResult& result)
{
    return "Error reading " + inputPath + "\r\nerror:" + result.description +
           "\r\nLine:" + std::to_string(result.line) + "\r\nposition:" + std::to_string(result.column);
}

} // namespace plexaroute
