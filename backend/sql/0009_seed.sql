-- Seed: the first administrator, created by `scripts/db bootstrap-admin`
-- with a one-time password that must be changed at the first sign-in.
-- Returns 'created', or 'exists' when an administrator is already there.
CREATE OR REPLACE FUNCTION app_private.bootstrap_admin(p_library_id text, p_password text, p_mail_domain text)
RETURNS text
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE p public.profiles;
BEGIN
  PERFORM pg_advisory_xact_lock(hashtextextended('pagora.active_admins', 0));
  IF EXISTS (SELECT 1 FROM public.profiles WHERE role = 'ADMIN') THEN
    RETURN 'exists';
  END IF;
  p := app_private.insert_account(p_library_id, 'Library Administrator', 'ADMIN', NULL, NULL,
                                  p_password, p_mail_domain);
  PERFORM app_private.audit_as(NULL, 'REGISTER_USER', 'USER_PROFILE', p.id::text,
    jsonb_build_object('role', p.role, 'full_name', p.full_name, 'library_id', p.library_id, 'context', 'BOOTSTRAP'));
  RETURN 'created';
END
$$;
REVOKE EXECUTE ON FUNCTION app_private.bootstrap_admin(text, text, text) FROM PUBLIC;
