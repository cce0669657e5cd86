/*
 * Builds each conversion_error's message by prefixing its detail, and turns any caught failure
 * into one: a conversion_error passes unchanged, running out of memory or an unknown throw names
 * the table, and any other exception keeps its own message.
 */
#include "conversion/conversion_error.hpp"

#include <new>
#include <utility>

namespace toolbridge {

conversion_error::conversion_error(const std::string& detail, std::string help)
    : std::runtime_error("Error during conversion: " + detail), help_(std::move(help)) {}

void throw_as_conversion_error(const std::exception_ptr& failure, std::string_view table_name) {
    try {
        std::rethrow_exception(failure);
    } catch (const conversion_error&) {
        // Rethrown as it is, so its help line and message are not prefixed twice.
        throw;
    } catch (const std::bad_alloc&) {
        throw conversion_error("not enough memory to convert " + std::string(table_name));
    } catch (const std::exception& other) {
        throw conversion_error(other.what());
    } catch (...) {
        throw conversion_error("unexpected failure while converting " + std::string(table_name));
    }
}

}  // namespace toolbridge
