#pragma once
// The sentence a screen shows for one of the program's own exceptions, in the current
// language, and the generic sentence for any other failure.

#include "foundation/clock.h"
#include "foundation/exceptions/files_exceptions.h"

#include <QString>

#include <exception>
#include <memory>

namespace kelvaro {

class KelvaroException;

class KelvaroCoreExceptionTranslations {
public:
    KelvaroCoreExceptionTranslations() = delete;

    // Total over the family: every kind has its sentence. The clock dates the seconds left
    // of an AuthBlockedException.
    static QString t(const KelvaroException& exception, const Clock& clock = systemClock());
};

// What stands in the way of a file, as the end of a sentence: "it is a folder".
QString fileProblemText(FileProblem problem);

// "An error occured." / "Une erreur est survenue".
QString genericErrorText();
// The exception's sentence, or the generic one when the failure is not one of ours (or none).
QString errorText(const KelvaroException* exception);
QString errorText(const std::exception_ptr& error);

}  // namespace kelvaro
