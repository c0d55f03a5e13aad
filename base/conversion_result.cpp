// SPDX-License-Identifier: MIT
#include "conversion_result.h"

#include <new>

namespace plexaroute {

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

std::string ParseErrorMessage(const std::string& inputPath, const ConversionResult& result)
{
    return "Error reading " + inputPath + "\r\nerror:" + result.description +
           "\r\nLine:" + std::to_string(result.line) + "\r\nposition:" + std::to_string(result.column);
}

} // namespace plexaroute
