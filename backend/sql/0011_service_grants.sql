-- The gateway's own code (service_role) writes tables directly too; the
-- helpers that the invoker triggers call must be callable by it.
GRANT EXECUTE ON FUNCTION app_private.is_client(), app_private.copy_has_active_loan(text) TO service_role;
