/*
 * Checks the exception classes and the TRY/CATCH macros around them. Exceptions travel as pointers
 * to heap objects, so the tests follow one from its throw, through the handler that matches its
 * class, to its deletion by Delete or by the macros. A TRY block also pushes a link on a chain
 * that belongs to the running thread, and the tests compare the top of that chain before, inside
 * and after a block. The live count of CCountedException must be back at 0 when a test ends,
 * because the next one starts from it.
 */
#include "Mac/MacMFC/Exception.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

namespace tv {
namespace {

// Counts live instances, so a test sees when the clean-up deleted one.
class CCountedException : public CException {
public:
    CCountedException() { ++s_nLive; }
    ~CCountedException() override { --s_nLive; }
    static inline int s_nLive = 0;
};

TEST(FileException, OsErrorsMapToCauses)
{
    struct Case {
        LONG osError;
        int cause;
    };
    // Several OS errors can share one cause: 39 and 112 both give diskFull, 3 and 267 both give
    // badPath. Codes with no closer match, such as 31 or -1, end as genericException.
    const Case cases[] = {
        {0, CFileException::none},           {2, CFileException::fileNotFound},
        {3, CFileException::badPath},        {267, CFileException::badPath},
        {4, CFileException::tooManyOpenFiles}, {5, CFileException::accessDenied},
        {999, CFileException::accessDenied}, {11, CFileException::invalidFile},
        {16, CFileException::removeCurrentDir}, {62, CFileException::directoryFull},
        {25, CFileException::badSeek},       {997, CFileException::hardIO},
        {32, CFileException::sharingViolation}, {167, CFileException::lockViolation},
        {39, CFileException::diskFull},      {112, CFileException::diskFull},
        {38, CFileException::endOfFile},     {1117, CFileException::genericException},
        {-1, CFileException::genericException}, {31, CFileException::genericException},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFileException::OsErrorToException(c.osError), c.cause) << "error " << c.osError;
}

TEST(FileException, ThrowOsErrorCarriesCauseErrorAndName)
{
    // Error 0 means success, so the call returns normally and leaves no exception to delete.
    EXPECT_NO_THROW(CFileException::ThrowOsError(0, "a.zuz"));
    try {
        CFileException::ThrowOsError(5, "/tmp/a.zuz");
        FAIL() << "nothing thrown";
    } catch (CException* e) {
        // The handler receives a base class pointer, so the class is checked at run time; a null
        // result stops the test before the members are read.
        auto* pFileException = static_cast<CFileException*>(AfxDynamicDownCast(RUNTIME_CLASS(CFileException), e));
        ASSERT_NE(pFileException, nullptr);
        EXPECT_EQ(pFileException->m_cause, CFileException::accessDenied);
        EXPECT_EQ(pFileException->m_lOsError, 5);
        EXPECT_STREQ(pFileException->m_strFileName, "/tmp/a.zuz");
        e->Delete();
    }
}

TEST(FileException, ErrorMessageIsTheCauseText)
{
    CFileException unnamed(CFileException::diskFull);
    char buffer[64];
    UINT nHelp = 7;
    ASSERT_TRUE(unnamed.GetErrorMessage(buffer, sizeof buffer, &nHelp));
    EXPECT_STREQ(buffer, "The disk is full");
    EXPECT_EQ(nHelp, 61856u + CFileException::diskFull);

    CFileException named(CFileException::fileNotFound, 2, "score.zuz");
    // A size of 5 holds four characters and the terminator, hence "File". A null help pointer is
    // accepted here.
    ASSERT_TRUE(named.GetErrorMessage(buffer, 5, nullptr));
    EXPECT_STREQ(buffer, "File");   // truncated to the buffer, terminated

    // Set to 7 again so that the two refused calls, one without a buffer and one with size 0, can
    // be seen to leave it alone.
    nHelp = 7;
    EXPECT_FALSE(named.GetErrorMessage(nullptr, 64, &nHelp));
    EXPECT_FALSE(named.GetErrorMessage(buffer, 0, &nHelp));
    EXPECT_EQ(nHelp, 7u);
}

TEST(Exception, OtherClassesGiveNoMessage)
{
    // Both outputs start with other values, which shows that a class without a message still
    // empties the text and sets the help id to 0 although it returns FALSE.
    char buffer[8] = "x";
    UINT nHelp = 7;
    CUserException user;
    EXPECT_FALSE(user.GetErrorMessage(buffer, sizeof buffer, &nHelp));
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(nHelp, 0u);
    EXPECT_TRUE(user.IsKindOf(RUNTIME_CLASS(CSimpleException)));

    CArchiveException archive(CArchiveException::badClass, "x.dat");
    EXPECT_FALSE(archive.GetErrorMessage(buffer, sizeof buffer, &nHelp));
    EXPECT_EQ(archive.ReportError(), 0);
}

TEST(Exception, DeleteRespectsAutoDelete)
{
    auto* e = new CCountedException;
    // With the flag at 0, Delete leaves the object alive, so e can be used again. After the second
    // Delete only the static count may be read.
    e->m_bAutoDelete = 0;
    e->Delete();
    EXPECT_EQ(CCountedException::s_nLive, 1);
    e->m_bAutoDelete = 1;
    e->Delete();
    EXPECT_EQ(CCountedException::s_nLive, 0);
}

TEST(ProtectedBlock, CaughtExceptionIsDeletedAndLinksPopInOrder)
{
    AFX_EXCEPTION_LINK* const outside = AfxGetExceptionChainTop();
    bool caughtInner = false;
    bool caughtOuter = false;
    TRY
    {
        AFX_EXCEPTION_LINK* const outerLink = AfxGetExceptionChainTop();
        TRY
        {
            EXPECT_EQ(AfxGetExceptionChainTop()->m_pLinkPrev, outerLink);
            throw new CCountedException;
        }
        CATCH(CException, e)
        {
            caughtInner = e != nullptr;
        }
        END_CATCH
        EXPECT_EQ(CCountedException::s_nLive, 0);
        EXPECT_EQ(AfxGetExceptionChainTop(), outerLink);
        AfxThrowUserException();
    }
    // A CUserException is not a CFileException, so this handler must be passed over and the next
    // one tried.
    CATCH(CFileException, e)
    {
        ADD_FAILURE() << "wrong handler " << e;
    }
    AND_CATCH(CUserException, e)
    {
        caughtOuter = e != nullptr;
    }
    END_CATCH
    EXPECT_TRUE(caughtInner);
    EXPECT_TRUE(caughtOuter);
    EXPECT_EQ(AfxGetExceptionChainTop(), outside);
}

TEST(ProtectedBlock, UncaughtKindsPassThroughAndStillPop)
{
    AFX_EXCEPTION_LINK* const outside = AfxGetExceptionChainTop();
    // What is thrown here is an HRESULT and not a CException pointer, so CATCH does not match and
    // the value leaves the block. The link must still be popped while the stack unwinds.
    EXPECT_THROW(
        {
            TRY
            {
                AfxThrowInvalidArgument();
            }
            CATCH(CException, e)
            {
                ADD_FAILURE() << "caught " << e;
            }
            END_CATCH
        },
        HRESULT);
    EXPECT_EQ(AfxGetExceptionChainTop(), outside);
}

TEST(ProtectedBlock, ChainsOfTwoThreadsStayApart)
{
    using namespace std::chrono_literals;
    // The two promises fix the order: the worker enters its block, the main thread runs a whole
    // block of its own, and then the worker looks at its chain again.
    std::promise<void> workerInside;
    std::promise<void> mainDone;
    std::shared_future<void> mainDoneFuture = mainDone.get_future().share();
    bool workerChainIntact = false;

    std::thread worker([&] {
        TRY
        {
            AFX_EXCEPTION_LINK* const mine = AfxGetExceptionChainTop();
            workerInside.set_value();
            // The main thread runs and unwinds a block of its own meanwhile.
            if (mainDoneFuture.wait_for(10s) == std::future_status::ready)
                workerChainIntact = AfxGetExceptionChainTop() == mine && mine->m_pLinkPrev == nullptr;
            throw new CCountedException;
        }
        CATCH(CException, e)
        {
            (void)e;
        }
        END_CATCH
    });

    ASSERT_EQ(workerInside.get_future().wait_for(10s), std::future_status::ready);
    // The worker is inside its TRY block now, so a chain shared between threads would show its
    // link here.
    EXPECT_EQ(AfxGetExceptionChainTop(), nullptr);
    TRY
    {
        throw new CCountedException;
    }
    CATCH(CException, e)
    {
        (void)e;
    }
    END_CATCH
    EXPECT_EQ(AfxGetExceptionChainTop(), nullptr);
    mainDone.set_value();
    // Joining first orders the worker's write of workerChainIntact before the read below, and its
    // exception is deleted by then.
    worker.join();

    EXPECT_TRUE(workerChainIntact);
    EXPECT_EQ(CCountedException::s_nLive, 0);
}

} // namespace
} // namespace tv
